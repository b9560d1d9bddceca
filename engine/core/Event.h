#pragma once
// Event<Args...>: multicast, listeners called in subscription order. A listener bound to
// an object (usually the subscribing component) is skipped once that object is destroyed.
#include <functional>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

using ListenerId = uint64_t;

template <class... Args> class Event {
public:
    using Fn = std::function<void(Args...)>;

    // Unbound listener: lives until removed.
    ListenerId AddListener(Fn fn) { return Add(RefBase{}, false, std::move(fn)); }
    // Bound listener: skipped (and dropped) once `owner` is destroyed.
    ListenerId AddListener(Object* owner, Fn fn) {
        RefBase r;
        r.SetObject(owner);
        return Add(r, true, std::move(fn));
    }
    void RemoveListener(ListenerId id) {
        for (auto& l : _listeners)
            if (l.id == id) l.removed = true;
    }
    void RemoveListeners(Object* owner) {
        for (auto& l : _listeners)
            if (l.bound && l.owner.GetObject() == owner) l.removed = true;
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& l : _listeners)
            if (!l.removed && (!l.bound || l.owner.IsAlive())) ++n;
        return n;
    }

    // Listeners added during the call are not called this time; removed ones are skipped.
    void Invoke(Args... args) {
        ++_depth;
        size_t n = _listeners.size();
        for (size_t i = 0; i < n; ++i) {
            if (_listeners[i].removed) continue;
            if (_listeners[i].bound && !_listeners[i].owner.IsAlive()) {
                _listeners[i].removed = true;
                continue;
            }
            Fn fn = _listeners[i].fn; // the vector may grow during the call
            fn(args...);
        }
        if (--_depth == 0) Compact();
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
        _listeners.push_back(Listener{id, owner, bound, false, std::move(fn)});
        return id;
    }
    void Compact() {
        std::erase_if(_listeners, [](const Listener& l) { return l.removed; });
    }
    std::vector<Listener> _listeners;
    ListenerId _nextId = 0;
    int _depth = 0;
};

} // namespace engine
