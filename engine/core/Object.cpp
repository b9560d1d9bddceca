/*
 * Gives each object a table slot on construction and takes it back on destruction. A reference
 * held as index and generation resolves only while the slot still carries that generation. Memory
 * comes from object_pool, which picks its free list by size, so delete must pass on the size that
 * new received.
 */
#include "engine/core/Object.h"

#include "engine/core/ObjectPool.h"

namespace engine {

namespace {
struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 is the null slot
    std::vector<uint32_t> freeList;
    size_t live = 0;
    int nextId = 1;
};
Table& T() {
    static Table t;
    return t;
}
} // namespace

Object::Object() : _slot(ObjectTable::Allocate(this)), _instanceId(T().nextId++) {}

Object::~Object() {
    ObjectTable::Release(_slot);
}

void* Object::operator new(size_t size) {
    return object_pool::Allocate(size);
}

void Object::operator delete(void* p, size_t size) noexcept {
    object_pool::Release(p, size);
}

uint32_t Object::SlotGeneration() const {
    return T().slots[_slot].generation;
}

uint32_t ObjectTable::Allocate(Object* obj) {
    Table& t = T();
    ++t.live;
    if (!t.freeList.empty()) {
        uint32_t i = t.freeList.back();
        t.freeList.pop_back();
        // The generation stays as Release left it. If slot 5 was freed at generation 1, its next
        // object has generation 2, and an old reference (5, 1) resolves to null.
        t.slots[i].ptr = obj;
        return i;
    }
    t.slots.push_back(Slot{obj, 1});
    return uint32_t(t.slots.size() - 1);
}

void ObjectTable::Release(uint32_t index) {
    Table& t = T();
    Slot& s = t.slots[index];
    s.ptr = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1; // zero is reserved for "no object"
    t.freeList.push_back(index);
    --t.live;
}

Object* ObjectTable::Resolve(uint32_t index, uint32_t generation) {
    Table& t = T();
    // Index 0 is the null slot, so a reference to nothing ends here whatever its generation.
    if (index == 0 || index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.ptr : nullptr;
}

uint32_t ObjectTable::Generation(uint32_t index) {
    Table& t = T();
    return index < t.slots.size() ? t.slots[index].generation : 0;
}

size_t ObjectTable::LiveCount() {
    return T().live;
}

} // namespace engine
