#include "engine/core/World.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
World* g_current = nullptr;
std::map<std::string, int, std::less<>>& Orders() {
    static std::map<std::string, int, std::less<>> m;
    return m;
}
constexpr int MAX_PHYSICS_STEPS_PER_FRAME = 17; // a third of a second of game time
} // namespace

World::World() : _previous(g_current) {
    g_current = this;
    Time::Reset();
}

World::~World() {
    if (!_quitting) Quit();
    if (g_current == this) g_current = _previous;
}

World* World::Current() {
    return g_current;
}

void World::SetExecutionOrder(const char* typeName, int order) {
    Orders()[typeName] = order;
}

int World::ExecutionOrder(const char* typeName) {
    auto it = Orders().find(std::string_view(typeName));
    return it == Orders().end() ? 0 : it->second;
}

namespace {
template <class List> void Append(List& list, Component* c, int32_t& slot) {
    slot = int32_t(list.Add(c));
}
// Counts an immediate destruction under way, however it ends.
auto CountDestruction(int& depth) {
    ++depth;
    return ScopeExit([&depth] { --depth; });
}
} // namespace

// A step that throws does not stop a destruction (an object left half destroyed could never
// be destroyed again): the first failure is kept, and thrown once the destruction is done.
class World::Failures {
public:
    template <class F> void Run(F&& step) {
        try {
            step();
        } catch (...) {
            if (!_first) _first = std::current_exception();
        }
    }
    void Rethrow() {
        if (_first) std::rethrow_exception(_first);
    }

private:
    std::exception_ptr _first;
};

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto* go = new GameObject(std::move(name));
    go->_world = this;
    ++_objectCount;
    Append(_all, go->transform(), go->transform()->_listSlot[0]);
    go->transform()->_awoken = true;
    if (parent) {
        go->transform()->_parent = parent;
        parent->_children.push_back(go->transform());
        go->SetActiveInHierarchy(parent->gameObject()->activeInHierarchy());
    } else {
        _roots.push_back(go);
    }
    return go;
}

void World::OnRootChanged(GameObject* go, bool isRoot) {
    std::erase(_roots, go);
    if (isRoot) _roots.push_back(go);
}

void World::OnComponentAdded(Component* c) {
    Append(_all, c, c->_listSlot[0]);
    if (c->gameObject()->_destroying) {
        // Added by a destroy step of its own object: it goes with the object, never awoken.
        c->_destroying = c->_destroyRequested = true;
        return;
    }
    const uint8_t steps = c->stepCalls();
    if (steps & Component::STEP_UPDATE) Append(_updates, c, c->_listSlot[1]);
    if (steps & Component::STEP_FIXED) Append(_fixedUpdates, c, c->_listSlot[2]);
    if (steps & Component::STEP_LATE) Append(_lateUpdates, c, c->_listSlot[3]);
    if (_batchDepth > 0) {
        RefBase r;
        r.SetObject(c);
        _pendingAwake.push_back(r);
        return;
    }
    if (c->gameObject()->activeInHierarchy()) Wake(c);
}

void World::Awaken(Component* c) {
    if (c->_awoken || c->IsDestroyRequested()) return;
    c->_awoken = true;
    c->Awake();
}

void World::EnableIfActive(Component* c) {
    if (!c->_awoken || c->_enableCalled || !c->_enabled || c->IsDestroyRequested()) return;
    if (!c->gameObject()->activeInHierarchy()) return;
    c->_enableCalled = true;
    c->OnEnable();
    QueueStart(c);
}

// Its creation step may destroy it (a second single instance does), or its object.
void World::Wake(Component* c) {
    RefBase r;
    r.SetObject(c);
    Awaken(c);
    if (r.GetObject()) EnableIfActive(c);
}

void World::QueueStart(Component* c) {
    if (c->_started || c->_queuedStart) return;
    c->_queuedStart = true;
    RefBase r;
    r.SetObject(c);
    _startQueue.push_back(r);
}

void World::BeginBatch() {
    ++_batchDepth;
}

void World::EndBatch() {
    if (--_batchDepth > 0) return;
    std::vector<RefBase> pending;
    pending.swap(_pendingAwake);
    // Stable: creation order within one execution order.
    std::stable_sort(pending.begin(), pending.end(), [](const RefBase& a, const RefBase& b) {
        auto* ca = static_cast<Component*>(a.GetObject());
        auto* cb = static_cast<Component*>(b.GetObject());
        if (!ca || !cb) return false;
        return ExecutionOrder(ca->TypeName()) < ExecutionOrder(cb->TypeName());
    });
    for (RefBase& r : pending) {
        auto* c = static_cast<Component*>(r.GetObject());
        if (c && c->gameObject()->activeInHierarchy()) Wake(c);
    }
}

// The steps given here tell by the component's flags whether they already ran, so after a
// step added, removed or reordered components (or destroyed the object, or flipped its state)
// the walk starts over, or ends.
template <class Step> void World::WalkComponents(GameObject* go, bool active, Step step) {
    Ref<GameObject> alive(go);
    const auto& list = go->_components;
    for (size_t i = 0; i < list.size() && go->_activeInHierarchy == active;) {
        Component* c = list[i].get();
        step(c);
        if (!alive) return;
        i = i < list.size() && list[i].get() == c ? i + 1 : 0;
    }
}

void World::OnActivated(GameObject* go) {
    if (_batchDepth > 0) return; // EndBatch wakes them
    WalkComponents(go, true, [this](Component* c) { Wake(c); });
}

void World::OnDeactivated(GameObject* go) {
    WalkComponents(go, false, [](Component* c) {
        if (!c->_enableCalled) return;
        c->_enableCalled = false;
        c->OnDisable();
    });
}

void World::OnEnabledChanged(Component* c) {
    if (!c->gameObject()->activeInHierarchy() || !c->_awoken) return;
    if (c->_enabled) {
        EnableIfActive(c);
    } else if (c->_enableCalled) {
        c->_enableCalled = false;
        c->OnDisable();
    }
}

void World::FlushStarts() {
    if (_startQueue.empty()) return;
    std::vector<RefBase> queue;
    queue.swap(_startQueue);
    for (RefBase& r : queue) {
        auto* c = static_cast<Component*>(r.GetObject());
        if (!c) continue;
        c->_queuedStart = false;
        if (c->_started) continue;
        if (!c->isActiveAndEnabled()) continue; // queued again at its next enable
        c->_started = true;
        c->Start();
    }
}

// A component destroyed meanwhile is skipped, one added waits for the next frame.
template <class List> void World::RunUpdates(List& list, void (Component::*step)()) {
    list.Walk([step](Component* c) {
        if (c->_started && c->_enabled && c->_objectActive) (c->*step)();
    });
}

void World::Frame(float dt) {
    Time::BeginFrame(dt);
    long frame = Time::frameCount();
    ForEachSubsystem([](Subsystem* s) { s->PreFrame(); });
    FlushStarts();

    int steps = 0;
    while (Time::fixedTime() + Time::FIXED_DELTA <= Time::timeAsDouble() + 1e-6 &&
           steps < MAX_PHYSICS_STEPS_PER_FRAME) {
        Time::AdvanceFixed();
        Time::SetInFixedStep(true);
        RunUpdates(_fixedUpdates, &Component::FixedUpdate);
        ForEachSubsystem([](Subsystem* s) { s->FixedStep(); });
        Time::SetInFixedStep(false);
        FlushStarts();
        ++steps;
    }

    ForEachSubsystem([](Subsystem* s) { s->PreUpdate(); });
    RunUpdates(_updates, &Component::Update);
    _scheduler.Tick(frame);
    _tweens.Tick(frame, Time::deltaTime(), Time::unscaledDeltaTime());
    RunUpdates(_lateUpdates, &Component::LateUpdate);
    ForEachSubsystem([](Subsystem* s) { s->PostLate(); });
    FlushDestroys();
}

void World::Destroy(Object* obj, float delay) {
    if (!obj || obj->_destroyRequested) return;
    if (delay > 0.f) {
        RefBase r;
        r.SetObject(obj);
        _scheduler.Invoke(obj, delay, [this, r] {
            if (Object* o = r.GetObject()) Destroy(o);
        });
        return;
    }
    if (dynamic_cast<Transform*>(obj)) {
        Debug::LogError("Destroying a Transform is not allowed; destroy its game object");
        return;
    }
    obj->_destroyRequested = true;
    RefBase r;
    r.SetObject(obj);
    _pendingDestroy.push_back(r);
}

void World::DestroyImmediate(Object* obj) {
    if (!obj || obj->_destroying || dynamic_cast<Transform*>(obj)) return;
    if (_destroyDepth > 0) {
        Destroy(obj);
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj))
        DestroyNow(go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        DestroyComponentNow(c);
}

void World::FlushDestroys() {
    // Destroy steps may ask for more destructions: keep going until none are left.
    Failures failures;
    while (!_pendingDestroy.empty()) {
        std::vector<RefBase> batch;
        batch.swap(_pendingDestroy);
        for (RefBase& r : batch) {
            Object* o = r.GetObject();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                failures.Run([&] { DestroyNow(go); });
            else if (auto* c = dynamic_cast<Component*>(o))
                failures.Run([&] { DestroyComponentNow(c); });
        }
    }
    failures.Rethrow();
}

void World::ForgetComponent(Component* c, Failures& failures) {
    ForEachSubsystem([c, &failures](Subsystem* s) { failures.Run([&] { s->OnComponentDestroyed(c); }); });
    auto forget = [c](auto& list, int32_t& slot) {
        size_t i = size_t(slot);
        bool listed = slot >= 0 && i < list.size() && list[i] == c;
        slot = -1;
        if (listed) list.Vacate(i); // a hole, or the list closed up around it
    };
    forget(_all, c->_listSlot[0]);
    forget(_updates, c->_listSlot[1]);
    forget(_fixedUpdates, c->_listSlot[2]);
    forget(_lateUpdates, c->_listSlot[3]);
}

void World::DestroyComponentNow(Component* c) {
    if (c->_destroying) return;
    auto counted = CountDestruction(_destroyDepth);
    c->_destroying = c->_destroyRequested = true;
    _scheduler.CancelAll(c);
    Failures failures;
    if (c->_enableCalled) {
        c->_enableCalled = false;
        failures.Run([c] { c->OnDisable(); });
    }
    if (c->_awoken) failures.Run([c] { c->OnDestroy(); });
    ForgetComponent(c, failures);
    c->gameObject()->DetachComponent(c);
    failures.Rethrow();
}

// Newest first. A destroy step cannot destroy at once (it waits for the end of the frame),
// but it may create children: they are destroyed too.
void World::DestroyChildrenNow(Transform* t, Failures& failures) {
    while (!t->_children.empty()) {
        GameObject* child = t->_children.back()->gameObject();
        if (child->_destroying) return; // its own destruction is under way further up
        failures.Run([&] { DestroyNow(child); });
    }
}

void World::DestroyNow(GameObject* go) {
    if (go->_destroying) return;
    auto counted = CountDestruction(_destroyDepth);
    go->_destroying = go->_destroyRequested = true;
    auto& list = go->_components;
    for (auto& c : list)
        c->_destroying = c->_destroyRequested = true;
    // Children first, so a parent's destroy step still finds its own components alive.
    Failures failures;
    DestroyChildrenNow(go->transform(), failures);
    // Components a destroy step adds are marked as destroyed when added, and never awoken.
    for (size_t i = list.size(); i-- > 0;) {
        Component* c = list[i].get();
        if (c->_enableCalled) {
            c->_enableCalled = false;
            failures.Run([c] { c->OnDisable(); });
        }
    }
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c->_awoken && !dynamic_cast<Transform*>(c)) failures.Run([c] { c->OnDestroy(); });
    }
    DestroyChildrenNow(go->transform(), failures);
    for (size_t i = 0; i < list.size(); ++i)
        ForgetComponent(list[i].get(), failures);
    _scheduler.CancelAll(go);
    Transform* t = go->transform();
    if (t->parent()) {
        std::erase(t->parent()->_children, t);
        t->_parent = nullptr;
    } else {
        std::erase(_roots, go);
    }
    --_objectCount;
    delete go;
    failures.Rethrow();
}

void World::Quit() {
    _quitting = true;
    _all.Walk([](Component* c) {
        if (c->_awoken) c->OnApplicationQuit();
    });
    while (!_roots.empty())
        DestroyNow(_roots.back());
    _scheduler.Clear();
    _tweens.Clear();
}

void World::UnloadScene() {
    // By ref: a destroy step may have destroyed (or kept) a later root meanwhile.
    std::vector<Ref<GameObject>> doomed;
    for (GameObject* go : _roots)
        if (!go->dontDestroyOnLoad) doomed.emplace_back(go);
    for (const Ref<GameObject>& go : doomed)
        if (GameObject* g = go.get()) DestroyNow(g);
}

void World::AddSubsystem(Subsystem* s) {
    _subsystems.Add(s);
}
void World::RemoveSubsystem(Subsystem* s) {
    for (size_t i = 0; i < _subsystems.size(); ++i)
        if (_subsystems[i] == s) _subsystems.Vacate(i);
}

std::vector<Component*> World::FindComponentsByTypeName(std::string_view name) const {
    std::vector<Component*> out;
    for (Component* c : _all)
        if (c && !c->IsDestroyRequested() && name == c->TypeName()) out.push_back(c);
    return out;
}

GameObject* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (GameObject* go : _roots) {
        if (go->name != head || go->IsDestroyRequested()) continue;
        if (slash == std::string_view::npos) return go;
        if (Transform* t = go->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

namespace {
void CollectByName(GameObject* go, std::string_view name, std::vector<GameObject*>& out) {
    if (go->IsDestroyRequested()) return;
    if (go->name == name) out.push_back(go);
    for (Transform* c : go->transform()->children())
        CollectByName(c->gameObject(), name, out);
}
} // namespace

std::vector<GameObject*> World::FindAllByName(std::string_view name) const {
    std::vector<GameObject*> out;
    for (GameObject* go : _roots)
        CollectByName(go, name, out);
    return out;
}

GameObject* Instantiate(std::string name, Transform* parent) {
    return World::Current()->CreateGameObject(std::move(name), parent);
}
void Destroy(Object* obj, float delay) {
    World::Current()->Destroy(obj, delay);
}
void DestroyImmediate(Object* obj) {
    World::Current()->DestroyImmediate(obj);
}

} // namespace engine
