#pragma once
// One subsystem instance per World, created when its first user appears and deleted when
// the last one leaves, so no world ever holds a subsystem that outlives it.
#include <unordered_map>

#include "engine/core/World.h"

namespace engine {

// T derives from Subsystem and is constructed from World&.
template <class T> class WorldLocal {
public:
    static T* Find(World* w) {
        if (!w) return nullptr;
        auto it = Map().find(w);
        return it == Map().end() ? nullptr : it->second;
    }
    // Counts one more user, creating the instance on first use.
    static T& Acquire(World& w) {
        T*& t = Map()[&w];
        if (!t) {
            t = new T(w);
            w.AddSubsystem(t);
        }
        ++t->_users;
        t->_doomed = false;
        return *t;
    }
    // Counts one user less; the last one deletes the instance, or marks it for deletion when
    // the instance is inside one of its own frame hooks (it then calls Collect at the end).
    static void Release(World& w) {
        T* t = Find(&w);
        if (!t || --t->_users > 0) return;
        if (t->_busy > 0) {
            t->_doomed = true;
            return;
        }
        Delete(w, t);
    }
    static void Collect(World& w, T* t) {
        if (t->_doomed && t->_busy == 0 && t->_users <= 0) Delete(w, t);
    }

private:
    static void Delete(World& w, T* t) {
        Map().erase(&w);
        w.RemoveSubsystem(t);
        delete t;
    }
    static std::unordered_map<World*, T*>& Map() {
        static std::unordered_map<World*, T*> m;
        return m;
    }
};

} // namespace engine
