#pragma once
// Components: the behaviour attached to game objects, with the lifecycle steps the world
// calls in this order each frame (see World.h): physics steps, per-frame, timed
// sequences and tweens, after-update, deferred destruction.
#include <cstdint>
#include <type_traits>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class World;

// What a component type says of itself (see DINO_COMPONENT below): its name, and its base's
// declaration, up to Component's own, which has none.
struct ComponentDecl {
    const char* name;
    const ComponentDecl* base;
};

// The declaration of a component type, first in the public part of its class: its name in
// templates and in the driver (the class's own name) and its base, whose registered methods
// serve it too (ComponentRegistry::FindMethod walks the bases; Describe still calls its
// base's Describe first). A base that is never made by itself (its subclasses are) is
// declared with DINO_ABSTRACT_COMPONENT, which leaves Decl() to them. A class in between
// that declares nothing is passed over: its subclasses' base is the nearest declared one.
#define DINO_ABSTRACT_COMPONENT(Name, ...)                                                                   \
    using DeclaredType = Name;                                                                               \
    using BaseType = __VA_ARGS__;                                                                            \
    static constexpr const char* TYPE_NAME = #Name;                                                          \
    static constexpr ::engine::ComponentDecl DECL{TYPE_NAME, &BaseType::DECL};

#define DINO_COMPONENT(Name, ...)                                                                            \
    DINO_ABSTRACT_COMPONENT(Name, __VA_ARGS__)                                                               \
    const ::engine::ComponentDecl& Decl() const override {                                                   \
        return DECL;                                                                                         \
    }

class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const { return _transform; }

    static constexpr ComponentDecl DECL{"Component", nullptr};
    // The declaration of the concrete type (DINO_COMPONENT gives it).
    virtual const ComponentDecl& Decl() const = 0;
    // The name of the component type in templates and in the driver ("Map", "Player").
    const char* TypeName() const { return Decl().name; }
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

    // The trigger steps a component type overrides (TRIGGER_* bits). A crowded arena has tens
    // of thousands of touching pairs each physics step and few components listen to them, so
    // the physics step skips the rest. Found where the concrete type is known (AddComponent<T>,
    // the registry's factories); a component made elsewhere gets every step.
    static constexpr uint8_t TRIGGER_ENTER = 1, TRIGGER_STAY = 2, TRIGGER_EXIT = 4, TRIGGER_ALL = 7;
    template <class T> static constexpr uint8_t TriggerCallsOf();
    uint8_t triggerCalls() const { return _triggerCalls; }
    void SetTriggerCalls(uint8_t bits) { _triggerCalls = bits; }

    // Likewise the per-frame steps (STEP_* bits): a type that declares no Update, FixedUpdate
    // or LateUpdate of its own stays off that list (most game components have one step or
    // two, and every listed component is visited each frame).
    static constexpr uint8_t STEP_UPDATE = 1, STEP_FIXED = 2, STEP_LATE = 4, STEP_ALL = 7;
    template <class T> static constexpr uint8_t StepCallsOf();
    uint8_t stepCalls() const { return _stepCalls; }
    void SetStepCalls(uint8_t bits) { _stepCalls = bits; }
    // Both of the above for a component whose concrete type is T.
    template <class T> void SetDeclaredCalls() {
        SetTriggerCalls(TriggerCallsOf<T>());
        SetStepCalls(StepCallsOf<T>());
    }

    bool awoken() const { return _awoken; }
    bool started() const { return _started; }

private:
    friend class GameObject;
    friend class World;
    GameObject* _gameObject = nullptr;
    Transform* _transform = nullptr; // its object's, which never changes (one hop less)
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false; // OnEnable ran without a matching OnDisable
    bool _queuedStart = false;
    // A copy of the object's activeInHierarchy, kept by the object: the per-frame walks test
    // it without reaching into every component's object.
    bool _objectActive = true;
    uint8_t _triggerCalls = TRIGGER_ALL;
    uint8_t _stepCalls = STEP_ALL;
    // Where the world keeps this component in each of its lists (all, update, fixed, late),
    // so that forgetting a destroyed component is O(1); -1 when not listed.
    int32_t _listSlot[4] = {-1, -1, -1, -1};
};

// Each bit is clear only when &T::OnTrigger... still names Component's own step; an override
// the check cannot see (hidden, overloaded) counts as listening.
template <class T> constexpr uint8_t Component::TriggerCallsOf() {
    using Step = void (Component::*)(Collider&);
    uint8_t bits = TRIGGER_ALL;
    if constexpr (requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), Step>; })
        bits &= uint8_t(~TRIGGER_ENTER);
    if constexpr (requires { requires std::is_same_v<decltype(&T::OnTriggerStay), Step>; })
        bits &= uint8_t(~TRIGGER_STAY);
    if constexpr (requires { requires std::is_same_v<decltype(&T::OnTriggerExit), Step>; })
        bits &= uint8_t(~TRIGGER_EXIT);
    return bits;
}

template <class T> constexpr uint8_t Component::StepCallsOf() {
    using Step = void (Component::*)();
    uint8_t bits = STEP_ALL;
    if constexpr (requires { requires std::is_same_v<decltype(&T::Update), Step>; })
        bits &= uint8_t(~STEP_UPDATE);
    if constexpr (requires { requires std::is_same_v<decltype(&T::FixedUpdate), Step>; })
        bits &= uint8_t(~STEP_FIXED);
    if constexpr (requires { requires std::is_same_v<decltype(&T::LateUpdate), Step>; })
        bits &= uint8_t(~STEP_LATE);
    return bits;
}

} // namespace engine
