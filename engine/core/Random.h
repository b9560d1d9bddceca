#pragma once
// One seeded generator for the whole game, so a headless run replays with --seed.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform in [0, 1].
    static float value();
    // Uniform float in [min, max] (inclusive, like the editor's range).
    static float Range(float min, float max);
    // Uniform int in [min, max) ; returns min when max <= min.
    static int Range(int min, int max);
    static Vec3 insideUnitSphere();
    static Vec2 insideUnitCircle();
    static uint64_t NextBits();
};

// A fixed number in [0, 1] for `i`, the same on every run and platform and apart from the
// game's generator: for shapes built in code, which must come out the same every time.
inline float FixedNoise(int i) {
    uint32_t h = uint32_t(i) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

} // namespace engine
