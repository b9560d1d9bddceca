#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "engine/core/DetailFocus.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void Animator::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("controller", controller);
    v.Field("speed", speed);
}

namespace {
TurnOrder g_animatorTurns;
} // namespace

void Animator::Awake() {
    _turn = g_animatorTurns.Take();
    LoadIfChanged();
}

// The controller path may be set after creation (code that adds the component and then
// fills it in): load whenever it changes.
void Animator::LoadIfChanged() {
    if (controller.path == _loadedPath) return;
    _loadedPath = controller.path;
    if (controller.empty()) return;
    const AnimatorController* c = AnimatorController::Load(controller.path);
    if (!c)
        Debug::LogError("Animator on '" + (gameObject() ? gameObject()->Path() : std::string("?")) +
                        "': cannot load controller '" + controller.path + "'");
    SetController(c);
}

void Animator::LateUpdate() {
    Step(Time::deltaTime());
}

void Animator::SetController(const AnimatorController* c) {
    _controller = c;
    _state = -1;
    if (c) Enter(c->defaultState, 0);
}

// A handful of triggers are set at a time, and actors set and reset theirs every frame: a
// short list beats a tree (no node made and freed per call).
void Animator::SetTrigger(std::string_view name) {
    if (!IsTriggerSet(name)) _triggers.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    auto it = std::find(_triggers.begin(), _triggers.end(), name);
    if (it == _triggers.end()) return;
    *it = std::move(_triggers.back());
    _triggers.pop_back();
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::find(_triggers.begin(), _triggers.end(), name) != _triggers.end();
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    int s = _controller ? _controller->FindState(stateName) : -1;
    if (s < 0) {
        Debug::LogWarning("Animator: no state '" + std::string(stateName) + "' in '" +
                          (_controller ? _controller->path : controller.path) + "'");
        return;
    }
    Enter(s, normalizedTime * _controller->states[size_t(s)].length);
}

const AnimState* Animator::State() const {
    return _controller && _state >= 0 ? &_controller->states[size_t(_state)] : nullptr;
}

std::string Animator::currentStateName() const {
    const AnimState* s = State();
    return s ? s->name : std::string();
}

float Animator::normalizedTime() const {
    const AnimState* s = State();
    return s ? _time / s->length : 0.f;
}

void Animator::Enter(int state, float time, float fade) {
    _state = state;
    _time = time;
    _justEntered = true;
    const AnimState& s = _controller->states[size_t(state)];
    _targets.assign(s.curves.size(), Ref<Transform>());
    for (size_t i = 0; i < s.curves.size(); ++i)
        Target(i);
    _fadeTime = 0;
    _fadeDuration = fade;
    if (fade > 0) CapturePose();
}

void Animator::CapturePose() {
    const AnimState& s = *State();
    _fadeFrom.assign(s.curves.size(), HeldValue());
    for (size_t i = 0; i < s.curves.size(); ++i) {
        Transform* tr = Target(i);
        if (!tr) continue;
        if (s.curves[i].property == AnimProperty::Rotation)
            _fadeFrom[i].rotation = tr->localRotation();
        else if (s.curves[i].property == AnimProperty::Position)
            _fadeFrom[i].vector = tr->localPosition();
        else
            _fadeFrom[i].vector = tr->localScale();
    }
}

Transform* Animator::Target(size_t curve) {
    if (Transform* t = _targets[curve].get()) return t;
    if (!gameObject()) return nullptr;
    const std::string& path = State()->curves[curve].path;
    Transform* t = path.empty() ? transform() : transform()->Find(path);
    _targets[curve] = t;
    return t;
}

bool Animator::Allowed(const AnimTransition& t) const {
    if (t.toIndex == _state && !t.canTransitionToSelf) return false;
    if (!t.trigger.empty() && !IsTriggerSet(t.trigger)) return false;
    if (t.exitTime >= 0 && normalizedTime() < t.exitTime) return false;
    return true;
}

// At most one transition a step, as one frame moves a state machine by one edge.
bool Animator::TryTransitions() {
    for (auto* list : {&_controller->anyState, &State()->transitions})
        for (const AnimTransition& t : *list) {
            if (!Allowed(t)) continue;
            if (!t.trigger.empty()) ResetTrigger(t.trigger);
            Enter(t.toIndex, 0, t.duration);
            return true;
        }
    return false;
}

namespace {
bool g_poseHold = false;
} // namespace

void Animator::SetPoseHold(bool held) {
    g_poseHold = held;
}

bool Animator::poseHold() {
    return g_poseHold;
}

void Animator::Step(float dt) {
    // A running controller's path is compared on turns only (two strings on the heap per
    // animator per frame were a measurable part of a crowded frame); one not loaded yet, every
    // step, so a path filled in after creation is picked up on the next step.
    if (!_controller || DetailFocus::OnTurn(_turn, RELOAD_CHECK_INTERVAL)) LoadIfChanged();
    if (!State()) return;
    TryTransitions();
    const AnimState& s = *State();
    float from = _time;
    float advance = std::max(0.f, dt * speed * s.speed);
    _time += advance;
    _fadeTime += advance;
    FireEvents(from, _time, _justEntered);
    _justEntered = false;
    if (g_poseHold) return;
    if (State() == &s && PoseDue()) ApplyPose(); // an event may have switched state
}

// Far from the detail focus the pose is written every FAR_POSE_INTERVAL frames (animators
// take turns in the order they woke), while time, transitions and events still advance every frame.
// Where the animator stands is read on turns too (every FAR_CHECK_INTERVAL frames): reading
// it brings its object's world pose up to date, which nothing else needs every frame.
bool Animator::PoseDue() {
    if (!_farKnown || DetailFocus::OnTurn(_turn, FAR_CHECK_INTERVAL)) {
        const bool far = DetailFocus::IsFar(transform()->position());
        const bool wasFar = _farKnown && _poseFar;
        _poseFar = far;
        _farKnown = true;
        if (!wasFar) return true; // near, or far only from now on: this pose is written
    }
    return !_poseFar || DetailFocus::OnTurn(_turn, FAR_POSE_INTERVAL);
}

// Events whose time lies in (from, to] (or [from, to] on a state's first step), unrolling
// loops; a clip that does not loop fires each event once.
void Animator::FireEvents(float from, float to, bool includeFrom) {
    const AnimState* s = State();
    if (s->events.empty() || (to <= from && !includeFrom)) return;
    const int state = _state;
    float len = s->length;
    if (!s->loop) to = std::min(to, len);
    float cycle = std::floor(from / len);
    float base = cycle * len;
    for (int guard = 0; guard < 64 && base <= to; ++guard, base += len) {
        for (const AnimEvent& e : s->events) {
            float at = base + e.time;
            bool after = includeFrom ? at >= from : at > from;
            if (!after || at > to) continue;
            Dispatch(e.function);
            if (_state != state || State() != s) return; // the handler changed state
        }
        if (!s->loop) break;
    }
}

namespace {
// Event receivers by component type and event, shared by every animator: every step of
// every walking actor fires an event.
const MethodFn* CachedOperation(Component* c, const std::string& function) {
    using Key = std::pair<const ComponentDecl*, std::string>;
    static std::map<Key, const MethodFn*, std::less<>> cache;
    static unsigned version = 0;
    if (version != ComponentRegistry::Version()) {
        cache.clear();
        version = ComponentRegistry::Version();
    }
    Key key{&c->Decl(), function};
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(std::move(key), ComponentRegistry::FindMethodOf(*c, function)).first;
    return it->second;
}
} // namespace

void Animator::Dispatch(const std::string& function) {
    bool handled = onEvent.ListenerCount() > 0;
    onEvent.Invoke(function);
    GameObject* go = gameObject();
    if (!go) return;
    std::vector<Component*> comps;
    for (auto& c : go->components())
        comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->IsDestroyRequested()) continue;
        if (auto* r = dynamic_cast<AnimationEventReceiver*>(c); r && r->OnAnimationEvent(function)) {
            handled = true;
            continue;
        }
        if (const MethodFn* m = CachedOperation(c, function)) {
            static const Json NO_ARGS = Json::array();
            (*m)(*c, NO_ARGS);
            handled = true;
        }
    }
    if (!handled && _unhandledReported.insert(function).second)
        Debug::LogWarning("Animator on '" + go->Path() + "': animation event '" + function +
                          "' has no receiver");
}

void Animator::ApplyPose() {
    const AnimState& s = *State();
    float t = s.loop ? std::fmod(_time, s.length) : std::min(_time, s.length);
    bool fading = _fadeDuration > 0 && _fadeTime < _fadeDuration && _fadeFrom.size() == s.curves.size();
    float k = fading ? _fadeTime / _fadeDuration : 1.f;
    for (size_t i = 0; i < s.curves.size(); ++i) {
        Transform* tr = Target(i);
        if (!tr) continue;
        const AnimCurve& c = s.curves[i];
        if (c.property == AnimProperty::Rotation) {
            Quat q = c.SampleRotation(t);
            tr->SetLocalRotation(fading ? glm::slerp(_fadeFrom[i].rotation, q, k) : q);
            continue;
        }
        Vec3 v = c.SampleVector(t);
        if (fading) v = glm::mix(_fadeFrom[i].vector, v, k);
        if (c.property == AnimProperty::Position)
            tr->SetLocalPosition(v);
        else
            tr->SetLocalScale(v);
    }
}

void RegisterAnimComponents() {
    // Early among the after-update steps wherever the world orders them by type, so
    // followers (cameras, trails) see this frame's pose.
    ComponentRegistry::Register<Animator>(-1000);
    ComponentRegistry::AddMethod<Animator>("SetTrigger", [](Animator& a, const Json& args) {
        if (args.size() > 0 && args[0].is_string()) a.SetTrigger(args[0].get<std::string>());
        return Json();
    });
    ComponentRegistry::AddMethod<Animator>("ResetTrigger", [](Animator& a, const Json& args) {
        if (args.size() > 0 && args[0].is_string()) a.ResetTrigger(args[0].get<std::string>());
        return Json();
    });
    ComponentRegistry::AddMethod<Animator>("Play", [](Animator& a, const Json& args) {
        if (args.size() > 0 && args[0].is_string()) a.Play(args[0].get<std::string>());
        return Json();
    });
    ComponentRegistry::AddMethod<Animator>(
        "GetCurrentState", [](Animator& a, const Json&) { return Json(a.currentStateName()); });
}

} // namespace engine
