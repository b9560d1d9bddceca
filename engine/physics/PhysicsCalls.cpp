// Trigger calls: every listening component of both objects, safe against callbacks that
// destroy, deactivate or create colliders while the calls of a step are delivered.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
bool IsEnginePhysics(Component* p);
} // namespace

void PhysicsWorld::Impl::RefreshListeners(Slot& s) {
    const auto& comps = s.go->components();
    if (s.listenersFresh && s.componentCount == comps.size()) return;
    // Listener lists only ever hold live components: a destruction marks its object's lists.
    s.listenersFresh = true;
    s.componentCount = comps.size();
    s.listeners.clear();
    s.listenCalls = 0;
    for (const auto& c : comps) {
        Component* p = c.get();
        if (IsEnginePhysics(p)) continue;
        s.listeners.push_back(p);
        s.listenCalls |= p->triggerCalls();
    }
}

namespace {
uint8_t CallBit(TriggerCall call) {
    switch (call) {
    case TriggerCall::Enter:
        return Component::TRIGGER_ENTER;
    case TriggerCall::Stay:
        return Component::TRIGGER_STAY;
    case TriggerCall::Exit:
        break;
    }
    return Component::TRIGGER_EXIT;
}

void CallOne(Component* c, TriggerCall call, Collider& other) {
    switch (call) {
    case TriggerCall::Enter:
        c->OnTriggerEnter(other);
        break;
    case TriggerCall::Stay:
        c->OnTriggerStay(other);
        break;
    case TriggerCall::Exit:
        c->OnTriggerExit(other);
        break;
    }
}
} // namespace

namespace {
bool IsEnginePhysics(Component* p) {
    return dynamic_cast<Transform*>(p) || dynamic_cast<Collider*>(p) || dynamic_cast<Rigidbody*>(p) ||
           Physics::SkipsTriggerCalls(typeid(*p));
}

// Every component of the object, in order, except those in `done`; stops when the object
// goes inactive or away.
void CallRemaining(GameObject* go, TriggerCall call, Collider& other, const std::vector<Component*>& done,
                   const Ref<Collider>& alive) {
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!(c->triggerCalls() & CallBit(call)) || IsEnginePhysics(c) ||
            std::find(done.begin(), done.end(), c) != done.end())
            continue;
        if (c->IsDestroyRequested() || !c->enabled()) continue;
        CallOne(c, call, other);
        if (!alive || !go->activeInHierarchy() || go->IsDestroyRequested()) return;
    }
}
} // namespace

// Calls every listening component of the slot's object, active and enabled, in order.
void PhysicsWorld::Impl::CallAll(int slot, TriggerCall call, Collider& other) {
    Slot& s = slots[size_t(slot)];
    // The step refreshed every list against its object's components; a destruction on the
    // object since then marked it stale.
    if (!s.listenersFresh) RefreshListeners(s);
    const uint8_t bit = CallBit(call);
    if (!(s.listenCalls & bit)) return;
    GameObject* go = s.go;
    RefBase alive = s.ref;
    uint32_t epoch = componentEpoch, leaving = removals;
    // A registered collider's object is active; only callbacks can change that (and they
    // bump the counters checked below).
    for (size_t i = 0; i < slots[size_t(slot)].listeners.size(); ++i) {
        Component* c = slots[size_t(slot)].listeners[i];
        if (!(c->triggerCalls() & bit) || c->IsDestroyRequested() || !c->enabled()) continue;
        CallOne(c, call, other);
        if (componentEpoch == epoch && removals == leaving) continue;
        if (!alive.GetObject() || !go->activeInHierarchy() || go->IsDestroyRequested()) return;
        leaving = removals;
        if (componentEpoch != epoch) {
            // A callback destroyed components: finish from the object's own list.
            const auto& ls = slots[size_t(slot)].listeners;
            std::vector<Component*> done(ls.begin(), ls.begin() + long(i) + 1);
            CallRemaining(go, call, other, done, Ref<Collider>(static_cast<Collider*>(alive.GetObject())));
            return;
        }
    }
}

// A collider that already left the world (its exits) has no slot: its object is called directly.
void PhysicsWorld::Impl::CallSide(Collider* self, TriggerCall call, Collider& other) {
    if (self->_slot >= 0) {
        CallAll(self->_slot, call, other);
        return;
    }
    GameObject* go = self->gameObject();
    if (go->IsDestroyRequested() || !go->activeInHierarchy()) return;
    CallRemaining(go, call, other, {}, Ref<Collider>(self));
}

void PhysicsWorld::Impl::Deliver(const std::vector<TriggerEvent>& evs, bool checkCurrent) {
    const uint32_t removalsAtStart = removals, epochAtStart = componentEpoch;
    for (size_t k = 0; k < evs.size(); ++k) {
        const TriggerEvent& e = evs[k];
        if (checkCurrent) deliverPos = k;
        Collider *a = e.ca, *b = e.cb;
        bool settled = checkCurrent && removals == removalsAtStart && componentEpoch == epochAtStart;
        if (!settled) {
            // Callbacks changed the world: check each side still exists and still touches.
            a = static_cast<Collider*>(e.ra.GetObject());
            b = static_cast<Collider*>(e.rb.GetObject());
            if (!a || !b) continue;
            if (checkCurrent && e.call != TriggerCall::Exit &&
                (a->_slot != e.a || b->_slot != e.b || !StillInContact(e.a, e.b)))
                continue;
        }
        uint32_t rem = removals, epoch = componentEpoch;
        if (settled)
            CallAll(e.a, e.call, *b);
        else
            CallSide(a, e.call, *b);
        bool changed = removals != rem || componentEpoch != epoch;
        if (changed && (!e.ra.GetObject() || !e.rb.GetObject())) continue;
        if (settled && !changed)
            CallAll(e.b, e.call, *a);
        else
            CallSide(b, e.call, *a);
    }
}

} // namespace engine
