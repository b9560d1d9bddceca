#pragma once
// DinoPositionInCustom: sits on every body model, below the root of the stand dinosaur, so
// each copy of the stand dinosaur carries one. Whenever a new level appears it puts its
// parent at the level's spawn point, and sizes the model up for a giant dinosaur. The copy a
// baby ally wears leaves the baby where it was dropped.
#include <string>

#include "game/frame/MVBehaviour.h"

namespace Morvane {

class Map;

class DinoPositionInCustom : public MVBehaviour {
public:
    DINO_COMPONENT(DinoPositionInCustom, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float GIANT_SCALE = 5;

    void Update() override;
    void SetPlayerSpawnPoint();

private:
    // The object put at the spawn point: the parent, unless the model is worn by a computer
    // dinosaur.
    engine::Transform* HolderToPlace() const;

    engine::Ref<Map> _previousMap;
    // The last level's name outlives its object, which is gone by the time the next one is seen.
    std::string _previousMapName;
    bool _seenMap = false;
};

} // namespace Morvane
