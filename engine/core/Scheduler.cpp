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
    it.dueAt = (unscaled ? Time::unscaledTime() : Time::time()) + delay;
    it.createdFrame = Time::frameCount();
    it.fn = std::move(fn);
    _items.push_back(std::move(it));
}

void Scheduler::StartRoutine(Object* owner, std::function<bool()> step) {
    Item it{};
    it.owner.SetObject(owner);
    it.hasOwner = owner != nullptr;
    it.routine = true;
    it.createdFrame = Time::frameCount();
    it.step = std::move(step);
    _items.push_back(std::move(it));
}

// Called for every object destroyed: the owner is matched by its slot and generation, with
// no lookup per pending item (a level's teardown destroys thousands of objects).
void Scheduler::CancelAll(Object* owner) {
    if (!owner || _items.empty()) return;
    RefBase key;
    key.SetObject(owner);
    for (auto& it : _items)
        if (it.hasOwner && it.owner == key) it.done = true;
}

size_t Scheduler::PendingCount(Object* owner) const {
    size_t n = 0;
    for (auto& it : _items)
        if (!it.done && it.hasOwner && it.owner.GetObject() == owner) ++n;
    return n;
}

void Scheduler::Tick(long frame) {
    // Items added while running wait for the next frame; the vector may grow meanwhile.
    size_t n = _items.size();
    for (size_t i = 0; i < n; ++i) {
        if (_items[i].done) continue;
        if (_items[i].hasOwner && !_items[i].owner.IsAlive()) {
            _items[i].done = true;
            continue;
        }
        if (_items[i].createdFrame >= frame) continue;
        if (_items[i].routine) {
            auto step = _items[i].step;
            if (!step || !step()) _items[i].done = true;
            continue;
        }
        float now = _items[i].unscaled ? Time::unscaledTime() : Time::time();
        if (now + 1e-6f < _items[i].dueAt) continue;
        _items[i].done = true;
        auto fn = std::move(_items[i].fn);
        if (!fn) {
            Debug::LogError("InvokeCallback: the delayed action is empty");
            continue;
        }
        fn();
    }
    std::erase_if(_items, [](const Item& it) { return it.done; });
}

} // namespace engine
