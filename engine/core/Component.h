#pragma once
// Components: the behaviour attached to game objects, with the lifecycle steps the world
// calls in this order each frame (see World.h): physics steps, per-frame, timed
// sequences and tweens, after-update, deferred destruction.
#include "engine/core/Fields.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class World;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;

    // The name of the component type in templates and in the driver ("Map", "Player").
    virtual const char* TypeName() const = 0;
    // Serialised fields; a subclass calls its base's Describe first.
    virtual void Describe(FieldVisitor&) {}

    bool enabled() const { return _enabled; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lifecycle steps. A subclass calls its base's step first.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

    // Whether the world calls Update/FixedUpdate/LateUpdate: engine components that are
    // driven by a subsystem switch these off to keep the per-frame lists short.
    virtual bool WantsUpdate() const { return true; }
    virtual bool WantsFixedUpdate() const { return true; }
    virtual bool WantsLateUpdate() const { return true; }

    bool awoken() const { return _awoken; }
    bool started() const { return _started; }

private:
    friend class GameObject;
    friend class World;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false; // OnEnable ran without a matching OnDisable
    bool _queuedStart = false;
};

} // namespace engine
