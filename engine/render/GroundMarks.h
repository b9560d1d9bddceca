#pragma once
// GroundMarks: flat rings that game code lays on the ground each frame without making any
// scene object (a team's ring under each fighter). A world's marks are drawn by its cameras
// as one instanced batch, after the blob shadows and before the decals, so they lie over
// the floor and under everything that stands on it. Marks not renewed for a frame are gone.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class World;

struct GroundMark {
    Vec3 at{0};           // the centre, on the ground
    float radius = 1;     // metres
    Color color;          // the rim's colour; alpha scales the whole mark
    bool pointer = false; // a chevron on the rim shows the way `turn` points
    float turn = 0;       // degrees about the up axis: 0 points the chevron toward -z
};

namespace GroundMarks {

// The marks of `world` for this frame, in place of the last ones.
void Set(const World& world, std::vector<GroundMark> marks);
void Clear(const World& world);
// The marks set this frame or the one before (null when none).
const std::vector<GroundMark>* Of(const World& world);

} // namespace GroundMarks

} // namespace engine
