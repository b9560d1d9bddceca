#pragma once
// Base of everything that lives in a scene (game objects and components).
//
// Every object owns one slot in a process-wide table. A slot is {pointer, generation}:
// destroying an object bumps the generation, so every Ref to it tests absent in O(1)
// and can never dangle, even after the slot is reused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    // Objects live in size-class pools (see ObjectPool.h); the destructor being virtual, the
    // size given back is the concrete type's.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Process-unique, never reused; the game uses it as a throttle key, for example.
    int GetInstanceID() const { return _instanceId; }
    uint32_t SlotIndex() const { return _slot; }
    uint32_t SlotGeneration() const;

    // True once Destroy was asked for (the object still exists until the end of the frame).
    bool IsDestroyRequested() const { return _destroyRequested; }

private:
    friend class World;
    friend class GameObject;
    uint32_t _slot;
    int _instanceId;
    bool _destroyRequested = false;
    bool _destroying = false; // its destroy steps are running
};

// The slot table behind Ref. Main thread only.
class ObjectTable {
public:
    static Object* Resolve(uint32_t index, uint32_t generation);
    static uint32_t Generation(uint32_t index);
    static size_t LiveCount();

private:
    friend class Object;
    static uint32_t Allocate(Object* obj);
    static void Release(uint32_t index);
};

} // namespace engine
