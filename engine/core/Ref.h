/*
 * Keeps a slot number and generation instead of a pointer, and looks the object up again on each
 * access. Slot 0 means no target. Copies and handle-to-handle comparisons use only the stored
 * numbers; get(), the bool test and comparisons with a pointer go through the object table.
 */
#pragma once
// Ref<T>: a reference to an object or component that tests absent once its target is
// destroyed. It stores {slot, generation} and resolves in O(1); it never dangles.
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

struct RefBase {
    uint32_t index = 0;
    uint32_t generation = 0;

    Object* GetObject() const { return index ? ObjectTable::Resolve(index, generation) : nullptr; }
    void SetObject(Object* o) {
        if (o) {
            index = o->SlotIndex();
            generation = o->SlotGeneration();
        } else {
            index = generation = 0;
        }
    }
    bool IsAlive() const { return GetObject() != nullptr; }
    // Nothing is resolved here: a handle to a destroyed object still differs from an empty one,
    // though both test absent.
    bool operator==(const RefBase& o) const { return index == o.index && generation == o.generation; }
};

template <class T> class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { SetObject(static_cast<Object*>(target)); }
    // Accepts only handles whose type is T or derives from it.
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>> Ref(const Ref<U>& other) {
        index = other.index;
        generation = other.generation;
    }

    T* get() const {
        Object* o = GetObject();
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    // Needs a live target, because get() is null once it is gone.
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return RefBase::operator==(o); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    Ref& operator=(T* target) {
        SetObject(static_cast<Object*>(target));
        return *this;
    }
};

} // namespace engine
