#pragma once
// A multiply-and-fold hash fed one 32-bit word at a time, for the bake's inputs and the
// shipped files' checksums: fast over a level's hundreds of thousands of coordinates, and
// collisions between two versions of a level are no concern (a wrong match would need a
// 64-bit coincidence).
#include "engine/core/BitCast.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class NavHasher {
public:
    void Word(uint32_t w) {
        _h = (_h ^ w) * 0x9e3779b97f4a7c15ull;
        _h ^= _h >> 29;
    }
    void Size(size_t n) {
        Word(uint32_t(n));
        Word(uint32_t(uint64_t(n) >> 32));
    }
    // -0 and +0 hash alike (placing a level under an identity parent may turn one into the other).
    void Float(float f) { Word(BitCast<uint32_t>(f == 0.f ? 0.f : f)); }
    void Floats(const std::vector<float>& v) {
        Size(v.size());
        for (float f : v)
            Float(f);
    }
    uint64_t value() const { return _h; }

private:
    uint64_t _h = 0xcbf29ce484222325ull;
};

} // namespace engine
