#pragma once
// Walks over objects scattered on the heap (components, transforms, agents) stall on every
// first touch once the scene outgrows the caches. Asking for an object a few steps before
// the walk reaches it overlaps those loads with the work on the current one.
#include <cstddef>

namespace engine {

// How many entries ahead a walk asks for: far enough to cover a load from memory behind a
// few short steps, near enough that the lines are still there when the walk arrives.
constexpr size_t PREFETCH_AHEAD = 4;

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

} // namespace engine
