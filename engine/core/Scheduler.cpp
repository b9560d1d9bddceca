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
    RefBase owner = it.owner;
    _items.Add({owner, std::make_unique<Item>(std::move(it))});
}

// During a tick the items are only marked: a routine's step may be the one clearing.
void Scheduler::Clear() {
    if (!_items.walking()) {
        _items.Clear();
        return;
    }
    for (const Entry& e : _items)
        if (e.item) e.item->done = true;
}

// Called for every object destroyed: the owner is matched by its slot and generation, with
// no lookup per pending item (a level's teardown destroys thousands of objects).
void Scheduler::CancelAll(Object* owner) {
    if (!owner || _items.live() == 0) return;
    RefBase key;
    key.SetObject(owner);
    for (const Entry& e : _items)
        if (e.owner == key && e.item) e.item->done = true;
}

size_t Scheduler::PendingCount(Object* owner) const {
    size_t n = 0;
    for (const Entry& e : _items)
        if (e.item && !e.item->done && e.item->hasOwner && e.owner.GetObject() == owner) ++n;
    return n;
}

// Cancelling and clearing only mark items done; the walk lets them go as it passes them.
void Scheduler::Tick(long frame) {
    const double scaledNow = Time::timeAsDouble(), unscaledNow = Time::unscaledTimeAsDouble();
    _items.Walk([&](Item* it) { return Run(*it, frame, scaledNow, unscaledNow); });
}

bool Scheduler::Run(Item& it, long frame, double scaledNow, double unscaledNow) {
    if (it.done) return false;
    if (it.hasOwner && !it.owner.IsAlive()) return false;
    if (it.createdFrame >= frame) return true;
    if (it.routine) {
        if (!it.step || !it.step()) it.done = true;
        return !it.done;
    }
    if ((it.unscaled ? unscaledNow : scaledNow) + 1e-6 < it.dueAt) return true;
    it.done = true;
    std::function<void()> fn = std::move(it.fn);
    it.fn = nullptr; // a moved-from function need not be empty
    if (!fn) {
        Debug::LogError("InvokeCallback: the delayed action is empty");
        return false;
    }
    fn();
    return false;
}

} // namespace engine
