#pragma once
// Timed sequences owned by an object: they wait in game time (or real time) and die with
// their owner. Deadlines are kept in double, like the clock, so a long session keeps their
// resolution. Their callbacks may start, cancel and clear timers: one started during a tick
// waits for the next frame, one cancelled before its turn does not run.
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
    void Clear();

private:
    struct Item {
        RefBase owner;
        bool hasOwner;
        bool unscaled;
        bool routine;
        double dueAt;
        long createdFrame;
        std::function<void()> fn;
        std::function<bool()> step;
        bool done = false;
    };
    void Add(Item it);
    std::vector<Item> _items;
    // Added while ticking, so the walked list never moves under a running callback.
    std::vector<Item> _incoming;
    bool _ticking = false;
};

} // namespace engine
