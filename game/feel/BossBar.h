#pragma once
// BossBar: the boss's bar at the top of the screen, under its name, while a boss fight is on:
// the fill follows the boss's health, a pale part behind it shows the health just lost and
// runs down after a moment (on real time). Hidden when no live boss is in play.
#include "engine/core/Ref.h"
#include "game/feel/LostTrail.h"
#include "game/frame/MVBehaviour.h"

namespace engine {
class Image;
}

namespace Morvane {

class Boss;
class MvTranslatedText;

class BossBar : public MVBehaviour {
public:
    DINO_COMPONENT(BossBar, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float LOST_HOLD = 0.35f;
    static constexpr float LOST_SPEED = 0.6f;
    // Frames between looks for a boss while none is known.
    static constexpr int LOOK_INTERVAL = 15;

    void Update() override;
    bool shown() const;
    float lostAmount() const { return _lost.amount; }

private:
    Boss* FindBoss();
    void Show(bool on);

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Image> lost;
    engine::Ref<MvTranslatedText> label;
    engine::Ref<Boss> _boss;
    float _fraction = 1;
    LostTrail _lost{LOST_HOLD, LOST_SPEED};
    int _sinceLook = LOOK_INTERVAL;
};

} // namespace Morvane
