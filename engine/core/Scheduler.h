#pragma once
// Timed sequences owned by an object: they wait in game time (or real time) and die with
// their owner. Deadlines are kept in double, like the clock, so a long session keeps their
// resolution. Their callbacks may start, cancel and clear timers: one started during a tick
// waits for the next frame, one cancelled before its turn does not run.
#include <functional>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/StableList.h"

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
    // Items are held by pointer, so a routine's step keeps its place while timers are added;
    // the owner is kept beside the pointer too, so that matching owners reads one array.
    struct Entry {
        RefBase owner;
        std::unique_ptr<Item> item;
    };
    struct EntryHooks {
        static bool Live(const Entry& e) { return e.item != nullptr; }
        static void Clear(Entry& e) { e.item.reset(); }
        static Item* Get(const Entry& e) { return e.item.get(); }
        static void Moved(const Entry&, size_t) {}
    };
    void Add(Item it);
    // Runs the item if it is due; false once it is done.
    static bool Run(Item& it, long frame, double scaledNow, double unscaledNow);
    StableList<Entry, EntryHooks> _items;
};

} // namespace engine
