#include "engine/core/ObjectPool.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

namespace engine::object_pool {

#if defined(__SANITIZE_ADDRESS__)
#define DINO_POOL_OBJECTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DINO_POOL_OBJECTS 0
#endif
#endif
#ifndef DINO_POOL_OBJECTS
#define DINO_POOL_OBJECTS 1
#endif

namespace {

constexpr size_t GRAIN = 16;        // sizes are rounded up to this (and objects aligned to it)
constexpr size_t MAX_POOLED = 2048; // bigger objects are rare: the heap takes them
constexpr size_t BLOCK_BYTES = 64 * 1024;
constexpr size_t MIN_PER_BLOCK = 16;

struct FreeSlot {
    FreeSlot* next;
};

// One size class: a free list of returned slots, and the block being carved.
struct SizeClass {
    FreeSlot* free = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

struct Pools {
    std::array<SizeClass, MAX_POOLED / GRAIN> classes{};
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t reserved = 0;
};

Pools& P() {
    static Pools* p = new Pools; // never destroyed: objects may outlive static destruction
    return *p;
}

size_t ClassOf(size_t size) {
    return (size + GRAIN - 1) / GRAIN - 1;
}

void NewBlock(SizeClass& c, size_t slot) {
    Pools& p = P();
    size_t bytes = std::max(BLOCK_BYTES, slot * MIN_PER_BLOCK);
    p.blocks.push_back(std::make_unique<char[]>(bytes));
    p.reserved += bytes;
    c.next = p.blocks.back().get();
    c.end = c.next + bytes / slot * slot;
}

} // namespace

void* Allocate(size_t size) {
    if (!DINO_POOL_OBJECTS || size == 0 || size > MAX_POOLED) return ::operator new(size);
    SizeClass& c = P().classes[ClassOf(size)];
    if (FreeSlot* f = c.free) {
        c.free = f->next;
        return f;
    }
    const size_t slot = (ClassOf(size) + 1) * GRAIN;
    if (c.next == c.end) NewBlock(c, slot);
    void* out = c.next;
    c.next += slot;
    return out;
}

void Release(void* p, size_t size) noexcept {
    if (!p) return;
    if (!DINO_POOL_OBJECTS || size == 0 || size > MAX_POOLED) {
        ::operator delete(p);
        return;
    }
    SizeClass& c = P().classes[ClassOf(size)];
    auto* f = static_cast<FreeSlot*>(p);
    f->next = c.free;
    c.free = f;
}

size_t ReservedBytes() {
    return P().reserved;
}

bool Pooling() {
    return DINO_POOL_OBJECTS;
}

} // namespace engine::object_pool
