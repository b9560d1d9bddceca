#pragma once
// The win screen's rewards: confetti raining over the screen, and one to three stars for how
// much health the user's dinosaur kept, popping in one after the other. Both run on real time.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

// On every activation, `count` paper scraps fall from above the top of its rectangle (which
// should fill the screen), turning and swaying, and are gone after `life` seconds.
class Confetti : public MVBehaviour {
public:
    DINO_COMPONENT(Confetti, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    int count = 70;
    float life = 3.2f;
    // Scraps still falling.
    int live() const { return int(_scraps.size()); }

private:
    struct Scrap {
        engine::Ref<engine::GameObject> go;
        engine::Vec2 pos, vel;
        float spin = 0, angle = 0, sway = 0, age = 0;
    };
    std::vector<Scrap> _scraps;
    unsigned _seed = 1;
    void Clear();
};

// Three star pictures (its children named Star1..Star3): as many full ones as the health kept
// earns (`StarsFor`), each popping in `step` seconds after the last with a sound.
class WinStars : public MVBehaviour {
public:
    DINO_COMPONENT(WinStars, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void OnEnable() override;

    engine::AssetPath full{"Icons/UI/StarFull"};
    engine::AssetPath empty{"Icons/UI/StarEmpty"};
    float step = 0.35f;
    // One star for the win, a second from 40% of the health kept, a third from 75%.
    static int StarsFor(float healthKept);
    int shown() const { return _stars; }

private:
    int _stars = 0;
};

} // namespace Morvane
