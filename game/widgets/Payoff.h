#pragma once
// The win screen's rewards: confetti raining over the screen, one to three stars for how much
// health the user's dinosaur kept, popping in one after the other, and the light round the new
// part's frame. All run on real time.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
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

// The light of the new part's frame: sun rays turning slowly behind it, and a slanted band of
// light sweeping across its face, the first sweep once the bar has had time to fill and then
// one every `sweepEvery` seconds. The band should sit under something that clips (a RectMask2D
// the size of the face): it runs from `reach` left of the centre to `reach` right of it.
class WinShine : public MVBehaviour {
public:
    DINO_COMPONENT(WinShine, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    engine::Ref<engine::Transform> rays;
    engine::Ref<engine::RectTransform> band;
    float turnSpeed = 12;    // degrees a second, clockwise
    float sweepDelay = 1.6f; // seconds from the showing to the first sweep
    float sweepEvery = 2.8f;
    float sweepTime = 0.55f;
    float reach = 560; // canvas units
    float slant = 22;  // degrees the band leans

    // Where the band is: from 0 (left, outside the face) to 1 (right, outside), or -1 between
    // sweeps.
    float sweep() const;

private:
    void Place();
    float _age = 0;
};

} // namespace Morvane
