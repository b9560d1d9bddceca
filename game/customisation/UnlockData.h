#pragma once
// One step of a feature unlock track: the unlock level at which it is reached, the features
// it gives, its picture on the win screen and whether claiming it asks for a rewarded
// placement.
#include <vector>

#include "engine/core/Fields.h"
#include "game/customisation/LockedFeature.h"

namespace Morvane {

struct UnlockData {
    // Unique within a track; level 0 is the step held from the start.
    int level = 0;
    std::vector<LockedFeatureSlot> features;
    // The step's picture; when empty, the first feature's picture is used.
    engine::AssetPath sprite;
    // A picture rig (a template whose RenderTexture films a part model), used when the step
    // has no picture at all.
    engine::AssetPath texture;
    // Reaching the step still asks for a rewarded placement to claim it.
    bool doubleLock = false;

    void Describe(engine::FieldVisitor& v) {
        v.Field("level", level);
        v.Field("features", features);
        v.Field("sprite", sprite);
        v.Field("texture", texture);
        v.Field("doubleLock", doubleLock);
    }
};

} // namespace Morvane
