#pragma once
// StandStage: the display stand under the home screen's dinosaur, shown while the stand
// dinosaur is. It stands at the level's spawn point with its children (the plinth, the
// turntable, the light pools and the halo behind), lifts the stand dinosaur onto the
// turntable and turns the turntable with it. It is presentation only: the copy of the stand
// worn in a game is put back on the ground, and nothing here collides.
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class StandStage : public MVBehaviour {
public:
    DINO_COMPONENT(StandStage, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // The child that turns with the dinosaur.
    static constexpr const char* TURNTABLE = "Turntable";

    void Awake() override;
    void LateUpdate() override;

    bool showing() const { return _showing; }

private:
    void Show(bool on);

    engine::Ref<engine::GameObject> stand;
    bool _showing = true;
};

} // namespace Morvane
