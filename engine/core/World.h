#pragma once
// World: the scene of game objects, the lifecycle of their components and the frame.
//
// Frame order: input (subsystem PreFrame), zero or more physics steps of 0.02 s of game
// time (FixedUpdate, then the collision world and its trigger callbacks), nav agents
// (PreUpdate), Update, timed sequences, tweens, LateUpdate, subsystem PostLate (render,
// audio), deferred destructions.
//
// Every walk tolerates changes made by the steps it calls. The component lists and the
// subsystems are stable lists (StableList.h): an entry destroyed (or removed) during a walk
// is a hole the walk skips, and one added waits for the next walk. The components of one
// object and the children of one transform, which steps may reorder, are walked again from
// the start after a change, each step telling by the component's flags whether it already
// ran. An immediate destruction asked for by a destroy step, while another is under way,
// waits for the end of the frame like Destroy.
//
// A step that throws ends every walk it was in, and the exception goes on to the caller; a
// destruction goes on past a destroy step that throws and throws its failure once done.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StableList.h"
#include "engine/core/Tween.h"

namespace engine {

// A subsystem hooked into the frame (physics, navigation, input, audio, renderer).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void PreFrame() {}
    virtual void FixedStep() {}
    virtual void PreUpdate() {}
    virtual void PostLate() {}
    // An object is about to be destroyed (drop contacts, agents...).
    virtual void OnComponentDestroyed(Component*) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code talks to. The newest world becomes current; destroying it
    // restores the previous one.
    static World* Current();

    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);

    // Deferred to the end of the frame (or `delay` seconds later, as a timer owned by
    // the object). Destroying twice, or destroying an already destroyed object, is harmless.
    void Destroy(Object* obj, float delay = 0.f);
    // At once, unless called from a destroy step (then at the end of the frame).
    void DestroyImmediate(Object* obj);

    // While a batch is open, components added are not awoken; EndBatch wakes every new
    // component of an active object, in execution order, then in creation order. Template
    // instantiation uses it so every field is set before any creation step runs.
    void BeginBatch();
    void EndBatch();

    void Frame(float dt);
    // Application quit: the quit step of every component, then everything is destroyed.
    void Quit();
    bool quitting() const { return _quitting; }
    // Destroys every root not marked dontDestroyOnLoad.
    void UnloadScene();

    void AddSubsystem(Subsystem* s);
    void RemoveSubsystem(Subsystem* s);

    Scheduler& scheduler() { return _scheduler; }
    TweenManager& tweens() { return _tweens; }
    const std::vector<GameObject*>& roots() const { return _roots; }
    size_t ObjectCount() const { return _objectCount; }

    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : _all)
            if (c && !c->IsDestroyRequested())
                if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->isActiveAndEnabled()))
                    return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : _all)
            if (c && !c->IsDestroyRequested())
                if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->isActiveAndEnabled()))
                    out.push_back(t);
        return out;
    }
    std::vector<Component*> FindComponentsByTypeName(std::string_view name) const;
    // A root by name, or a path from a root ("Canvas/UIGame/KillCounter").
    GameObject* Find(std::string_view path) const;
    // Every object whose name matches, active or not, in hierarchy order.
    std::vector<GameObject*> FindAllByName(std::string_view name) const;

    // Engine side (GameObject and Component call these).
    void OnComponentAdded(Component* c);
    void OnActivated(GameObject* go);
    void OnDeactivated(GameObject* go);
    void OnEnabledChanged(Component* c);
    // A transform gained or lost its parent: keeps the list of roots in step.
    void OnRootChanged(GameObject* go, bool isRoot);

    // Execution order of a component type (lower first); set by the type registry.
    static void SetExecutionOrder(const char* typeName, int order);
    static int ExecutionOrder(const char* typeName);

private:
    void Awaken(Component* c);
    void EnableIfActive(Component* c);
    void Wake(Component* c);
    template <class Step> void WalkComponents(GameObject* go, bool active, Step step);
    template <class Hook> void ForEachSubsystem(Hook hook) { _subsystems.Walk(hook); }
    void QueueStart(Component* c);
    void FlushStarts();
    void FlushDestroys();
    class Failures;
    void DestroyNow(GameObject* go);
    void DestroyChildrenNow(Transform* t, Failures& failures);
    void DestroyComponentNow(Component* c);
    template <class List> void RunUpdates(List& list, void (Component::*step)());
    void ForgetComponent(Component* c, Failures& failures);

    // A component knows its place in each of the four lists (all, updates, fixed, late).
    template <int LIST> struct SlotHooks : StableListHooks<Component*> {
        static void Moved(Component* c, size_t i) { c->_listSlot[LIST] = int32_t(i); }
    };
    // Closing up renumbers every component after the first hole, which in a crowded level (a
    // spell or two destroyed every frame) touched every component each frame: holes wait
    // until there are a fair number.
    static constexpr size_t COMPACT_MIN_HOLES = 64;
    template <int LIST> using ComponentList = StableList<Component*, SlotHooks<LIST>>;

    std::vector<GameObject*> _roots;
    ComponentList<0> _all{COMPACT_MIN_HOLES};
    ComponentList<1> _updates{COMPACT_MIN_HOLES};
    ComponentList<2> _fixedUpdates{COMPACT_MIN_HOLES};
    ComponentList<3> _lateUpdates{COMPACT_MIN_HOLES};
    std::vector<RefBase> _startQueue;
    std::vector<RefBase> _pendingAwake;
    std::vector<RefBase> _pendingDestroy;
    StableList<Subsystem*> _subsystems;
    Scheduler _scheduler;
    TweenManager _tweens;
    size_t _objectCount = 0;
    int _batchDepth = 0;
    bool _quitting = false;
    int _destroyDepth = 0; // immediate destructions under way
    World* _previous = nullptr;
};

// Shorthands on the current world.
GameObject* Instantiate(std::string name = "GameObject", Transform* parent = nullptr);
void Destroy(Object* obj, float delay = 0.f);
void DestroyImmediate(Object* obj);

} // namespace engine
