/*
 * Turns the output of one process-wide generator into floats, integers and points. The state is
 * built on first use and shared by all callers, so a sequence repeats only if the seed and the
 * order of calls both do.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

namespace {
// xoshiro256** seeded by splitmix64: fast, and the same numbers on every platform.
struct Xoshiro {
    uint64_t s[4];
    void Seed(uint64_t seed) {
        for (auto& v : s) {
            seed += 0x9e3779b97f4a7c15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            v = z ^ (z >> 31);
        }
    }
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        uint64_t result = Rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};
Xoshiro& Gen() {
    static Xoshiro g = [] {
        Xoshiro x;
        // A run that never calls InitState still starts from this fixed seed and repeats.
        x.Seed(12345);
        return x;
    }();
    return g;
}
} // namespace

void Random::InitState(uint64_t seed) {
    Gen().Seed(seed);
}
uint64_t Random::NextBits() {
    return Gen().Next();
}

float Random::value() {
    // The top 24 bits fit a float exactly; dividing by 2^24 - 1 makes 1 itself reachable.
    return float(Gen().Next() >> 40) / float((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, since max - min can overflow an int. For min -2 and max 3 the span is 5,
    // giving -2 to 2.
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(Gen().Next() % span));
}

Vec3 Random::insideUnitSphere() {
    // Points outside are redrawn, so one call uses a varying number of draws.
    for (;;) {
        Vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

} // namespace engine
