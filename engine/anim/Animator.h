#pragma once
// Animator: plays an animation controller on its object's children, in game time (so it
// runs headless too). Gameplay sets named triggers; a trigger stays set until a transition
// uses it. Clip events reach the object's components three ways, in this order: the
// `onEvent` listeners, every component implementing AnimationEventReceiver, and otherwise a
// registered operation of that name (ComponentRegistry::AddMethod) on the object's components.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

// Implemented by components that want the animation events of an Animator on their object.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // True when the event was handled (no registered-operation lookup follows).
    virtual bool OnAnimationEvent(const std::string& function) = 0;
};

class Animator final : public Component {
public:
    DINO_COMPONENT(Animator, Component)
    void Describe(FieldVisitor& v) override;

    AssetPath controller; // "Animators/Dino"
    float speed = 1;

    Event<std::string> onEvent;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // Jumps to a state at once (no trigger needed).
    void Play(std::string_view stateName, float normalizedTime = 0);

    // Uses a controller directly (tests, tools) instead of the asset path.
    void SetController(const AnimatorController* c);
    const AnimatorController* runtimeController() const { return _controller; }

    std::string currentStateName() const;
    bool IsInState(std::string_view name) const { return currentStateName() == name; }
    // Time in the current state divided by its length; keeps growing past 1 on loops.
    float normalizedTime() const;
    float stateTime() const { return _time; }

    // Advances by `dt` seconds of game time: transitions, events, then the pose.
    void Step(float dt);
    // While held, every animator keeps showing its last pose although its time, transitions
    // and events go on: a freeze of the picture (a hit-stop) that leaves the game as it is.
    static void SetPoseHold(bool held);
    static bool poseHold();

    void Awake() override;
    void LateUpdate() override;

    // Far from the detail focus (engine/core/DetailFocus.h) the pose is written once in this
    // many frames.
    static constexpr int FAR_POSE_INTERVAL = 4;
    // How often (in frames) an animator looks again whether it stands far from the focus.
    static constexpr int FAR_CHECK_INTERVAL = 8;
    // A new controller path on a running animator takes effect within this many frames.
    static constexpr int RELOAD_CHECK_INTERVAL = 8;

private:
    void LoadIfChanged();
    const AnimState* State() const;
    void Enter(int state, float time, float fade = 0);
    void CapturePose();
    bool TryTransitions();
    bool Allowed(const AnimTransition& t) const;
    void FireEvents(float from, float to, bool includeFrom);
    void Dispatch(const std::string& function);
    void ApplyPose();
    bool PoseDue();
    Transform* Target(size_t curve);

    const AnimatorController* _controller = nullptr;
    std::string _loadedPath;
    int _state = -1;
    float _time = 0;
    bool _justEntered = false;
    int _turn = 0;          // place in the animators' turn order
    bool _poseFar = false;  // far from the detail focus at the last look
    bool _farKnown = false; // looked at least once
    std::vector<std::string> _triggers;
    std::vector<Ref<Transform>> _targets; // per curve of the current state
    // Cross-fade: the local value each curve's target held when the transition fired.
    struct HeldValue {
        Vec3 vector{0};
        Quat rotation{1, 0, 0, 0};
    };
    std::vector<HeldValue> _fadeFrom;
    float _fadeTime = 0, _fadeDuration = 0;
    std::set<std::string, std::less<>> _unhandledReported;
};

void RegisterAnimComponents();

} // namespace engine
