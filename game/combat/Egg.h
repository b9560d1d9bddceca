#pragma once
// Egg: a closed shell lying in a level. When a boss's spell (or the developer switch)
// opens it, the shell shows open, a hatching burst plays and a summoned dinosaur comes
// out heading for the user's dinosaur. An egg hatches once; the open shell stays.
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class Egg : public MVBehaviour {
public:
    DINO_COMPONENT(Egg, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // Developer switch: opens the egg on the next frame.
    bool cheatOpenEgg = false;

    void Awake() override;
    void Update() override;

    // Hatches the egg and removes this component; returns the hatched dinosaur (null when the
    // egg had already hatched or its dinosaur could not be made).
    engine::GameObject* OpenEgg();

    bool IsOpened() const { return _opened; }

private:
    engine::GameObject* SpawnDino();

    engine::Ref<engine::GameObject> _openEgg;
    engine::Ref<engine::GameObject> _closedEgg;
    engine::AssetPath _dinoToSpawn;
    // The component's removal waits for the end of the frame; a second call in the same
    // frame (the boss's spell and the switch together) must not hatch again.
    bool _opened = false;
};

} // namespace Morvane
