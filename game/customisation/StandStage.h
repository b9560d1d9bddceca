#pragma once
// StandStage: the display stand under the home screen's dinosaur, shown while the stand
// dinosaur is. It stands where the dinosaur was put on the ground (the level's spawn point)
// with its children (the plinth, the turntable, the light pools and the halo behind), lifts
// the dinosaur onto the turntable and turns the turntable with it. It is presentation only: the copy of the
// stand worn in a game is put back on the ground, and nothing here collides.
//
// A part just put on pops: it grows from small past its size and settles, on real time, while
// the child "Sparkle" bursts where it is (a new body pops whole). Finish() settles a pop at
// once, before the stand is copied for a game.
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class UICustomisation;

class StandStage : public MVBehaviour {
public:
    DINO_COMPONENT(StandStage, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // The child that turns with the dinosaur.
    static constexpr const char* TURNTABLE = "Turntable";
    static constexpr const char* SPARKLE = "Sparkle";
    static constexpr float POP_TIME = 0.4f;
    // The part's scale, times its own, `u` (0..1) of the way through a pop.
    static float PopScale(float u);

    void Awake() override;
    void LateUpdate() override;

    bool showing() const { return _showing; }
    engine::GameObject* popping() const { return _pop.get(); }
    void Finish();

private:
    void Show(bool on);
    void WatchParts();
    void Pop(engine::GameObject* part);
    void StepPop();

    engine::Ref<engine::GameObject> stand;
    engine::Ref<UICustomisation> customisation;
    bool _showing = true;
    bool _lifted = false;
    engine::Vec3 _ground{0}, _liftedTo{0};
    engine::Ref<engine::GameObject> _lastHead, _lastTail, _lastBody;
    bool _partsSeen = false;
    engine::Ref<engine::GameObject> _pop;
    engine::Vec3 _popRest{1}, _popShown{1};
    float _popTime = 0;
};

} // namespace Morvane
