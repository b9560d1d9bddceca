#pragma once
// Timed sequences owned by an object: they wait in game time (or real time) and die with
// their owner.
#include <functional>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Scheduler {
public:
    // Runs `fn` once, `delay` seconds later (game time unless `unscaled`). An empty `fn`
    // is reported when the wait ends, not now.
    void Invoke(Object* owner, float delay, std::function<void()> fn, bool unscaled = false);
    // Runs `step` once per frame (after the per-frame steps) until it returns false.
    void StartRoutine(Object* owner, std::function<bool()> step);
    void CancelAll(Object* owner);
    size_t PendingCount(Object* owner) const;
    // Called by the world once per frame.
    void Tick(long frame);
    void Clear() { _items.clear(); }

private:
    struct Item {
        RefBase owner;
        bool hasOwner;
        bool unscaled;
        bool routine;
        float dueAt;
        long createdFrame;
        std::function<void()> fn;
        std::function<bool()> step;
        bool done = false;
    };
    std::vector<Item> _items;
};

} // namespace engine
