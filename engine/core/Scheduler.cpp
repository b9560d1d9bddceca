#include "engine/core/Scheduler.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void Scheduler::Invoke(Object* owner, float delay, std::function<void()> fn, bool unscaled) {
    Item it{};
    it.owner.SetObject(owner);
    it.hasOwner = owner != nullptr;
    it.unscaled = unscaled;
    it.routine = false;
    it.dueAt = (unscaled ? Time::unscaledTimeAsDouble() : Time::timeAsDouble()) + double(delay);
    it.createdFrame = Time::frameCount();
    it.fn = std::move(fn);
    Add(std::move(it));
}

void Scheduler::StartRoutine(Object* owner, std::function<bool()> step) {
    Item it{};
    it.owner.SetObject(owner);
    it.hasOwner = owner != nullptr;
    it.routine = true;
    it.createdFrame = Time::frameCount();
    it.step = std::move(step);
    Add(std::move(it));
}

void Scheduler::Add(Item it) {
    (_ticking ? _incoming : _items).push_back(std::move(it));
}

void Scheduler::Clear() {
    _incoming.clear();
    if (!_ticking) {
        _items.clear();
        return;
    }
    for (auto& it : _items)
        it.done = true;
}

// Called for every object destroyed: the owner is matched by its slot and generation, with
// no lookup per pending item (a level's teardown destroys thousands of objects).
void Scheduler::CancelAll(Object* owner) {
    if (!owner || _items.empty()) return;
    RefBase key;
    key.SetObject(owner);
    for (auto* list : {&_items, &_incoming})
        for (auto& it : *list)
            if (it.hasOwner && it.owner == key) it.done = true;
}

size_t Scheduler::PendingCount(Object* owner) const {
    size_t n = 0;
    for (auto* list : {&_items, &_incoming})
        for (auto& it : *list)
            if (!it.done && it.hasOwner && it.owner.GetObject() == owner) ++n;
    return n;
}

// The walked list keeps its length and place while callbacks run (additions go to
// _incoming, cancellations and clearing only mark items done), so a routine's step runs
// where it is stored.
void Scheduler::Tick(long frame) {
    const double scaledNow = Time::timeAsDouble(), unscaledNow = Time::unscaledTimeAsDouble();
    _ticking = true;
    for (Item& it : _items) {
        if (it.done) continue;
        if (it.hasOwner && !it.owner.IsAlive()) {
            it.done = true;
            continue;
        }
        if (it.createdFrame >= frame) continue;
        if (it.routine) {
            if (!it.step || !it.step()) it.done = true;
            continue;
        }
        if ((it.unscaled ? unscaledNow : scaledNow) + 1e-6 < it.dueAt) continue;
        it.done = true;
        auto fn = std::move(it.fn);
        if (!fn) {
            Debug::LogError("InvokeCallback: the delayed action is empty");
            continue;
        }
        fn();
    }
    _ticking = false;
    std::erase_if(_items, [](const Item& it) { return it.done; });
    for (Item& it : _incoming)
        _items.push_back(std::move(it));
    _incoming.clear();
}

} // namespace engine
