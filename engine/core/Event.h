#pragma once
// Event<Args...>: multicast, listeners called in subscription order. A listener bound to
// an object (usually the subscribing component) is skipped once that object is destroyed.
//
// Listeners may change the event they are called from:
// - a listener added during an Invoke is first called by the next Invoke;
// - a listener removed during an Invoke (by RemoveListener, RemoveListeners or
//   RemoveAllListeners, by itself or by another) is not called again, in this Invoke or any
//   nested one; removed listeners are dropped once the outermost Invoke returns;
// - an event destroyed by one of its listeners calls no further listener.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/ScopeExit.h"

namespace engine {

using ListenerId = uint64_t;

template <class... Args> class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        if (_destroyedFlag) *_destroyedFlag = true;
    }

    // Unbound listener: lives until removed.
    ListenerId AddListener(Fn fn) { return Add(RefBase{}, false, std::move(fn)); }
    // Bound listener: skipped (and dropped) once `owner` is destroyed.
    ListenerId AddListener(Object* owner, Fn fn) {
        RefBase r;
        r.SetObject(owner);
        return Add(r, true, std::move(fn));
    }
    void RemoveListener(ListenerId id) {
        RemoveWhere([id](const Listener& l) { return l.id == id; });
    }
    void RemoveListeners(Object* owner) {
        RemoveWhere([owner](const Listener& l) { return l.bound && l.owner.GetObject() == owner; });
    }
    void RemoveAllListeners() {
        RemoveWhere([](const Listener&) { return true; });
    }
    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& l : _listeners)
            if (!l->removed && (!l->bound || l->owner.IsAlive())) ++n;
        return n;
    }

    void Invoke(Args... args) {
        bool destroyed = false;
        bool* outerFlag = _destroyedFlag;
        _destroyedFlag = &destroyed;
        ++_depth;
        // However the walk ends (a listener may throw): an event still alive points back at
        // the walk outside this one; a destroyed one is left alone, and tells that walk.
        ScopeExit restore([&] {
            if (destroyed) {
                if (outerFlag) *outerFlag = true;
                return;
            }
            _destroyedFlag = outerFlag;
            if (--_depth == 0) Compact();
        });
        const size_t n = _listeners.size();
        for (size_t i = 0; i < n; ++i) {
            if (_listeners[i]->removed) continue;
            if (_listeners[i]->bound && !_listeners[i]->owner.IsAlive()) {
                _listeners[i]->removed = true;
                continue;
            }
            // Kept alive by this walk while it runs, whatever the call removes or destroys.
            std::shared_ptr<Listener> l = _listeners[i];
            l->fn(args...);
            if (destroyed) return;
        }
    }

private:
    struct Listener {
        ListenerId id;
        RefBase owner;
        bool bound;
        bool removed;
        Fn fn;
    };
    ListenerId Add(RefBase owner, bool bound, Fn fn) {
        ListenerId id = ++_nextId;
        _listeners.push_back(std::make_shared<Listener>(Listener{id, owner, bound, false, std::move(fn)}));
        return id;
    }
    // Marked during an Invoke (the walk skips them), dropped at once otherwise.
    template <class Pred> void RemoveWhere(Pred pred) {
        for (auto& l : _listeners)
            if (pred(*l)) l->removed = true;
        if (_depth == 0) Compact();
    }
    void Compact() {
        std::erase_if(_listeners, [](const std::shared_ptr<Listener>& l) { return l->removed; });
    }
    std::vector<std::shared_ptr<Listener>> _listeners;
    ListenerId _nextId = 0;
    int _depth = 0;
    bool* _destroyedFlag = nullptr; // set by the innermost Invoke under way
};

} // namespace engine
