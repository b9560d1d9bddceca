#include "engine/core/Tween.h"

#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr float PI = std::numbers::pi_v<float>;

float OutBounce(float t) {
    // Four parabolas of equal curvature that meet at 1: the first climbs from 0, and the others
    // dip to 0.75, 0.9375 and 0.984375 before returning to 1.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Flash: `overshoot` flashes over the duration, each going to the end value and back;
// `period` between -1 and 1 weights them toward the start (< 0) or the end (> 0).
float FlashEase(float t, float overshoot, float period) {
    // Each step is one leg: even ones rise from 0 to 1 and odd ones fall back. Four steps
    // therefore go up and back twice, ending at the start value, while an odd count ends on a
    // rise.
    float steps = std::max(1.f, std::round(overshoot));
    float pos = t * steps;
    // Keeps t = 1 inside the last step: with 4 steps, pos 4 gives index 3 and local 1, not a fifth
    // step.
    int index = std::min(int(pos), int(steps) - 1);
    float local = pos - float(index);
    float tri = (index % 2 == 0) ? local : 1.f - local;
    if (t >= 1.f) tri = (int(steps) % 2 == 1) ? 1.f : 0.f;
    float weight = 1.f;
    if (period != 0.f) {
        float k = float(index) / steps;
        // With 4 steps, period 1 weights them 0, 0.25, 0.5, 0.75 and period -1 weights them 1,
        // 0.75, 0.5, 0.25. The weight is constant within a step.
        weight = period > 0 ? 1.f - period * (1.f - k) : 1.f + period * k;
    }
    return tri * weight;
}
} // namespace

float Evaluate(Ease ease, float t, float duration, float overshoot, float period) {
    // Only the input is limited to 0..1. The Back and Elastic curves return values outside that
    // range, so an apply closure must cope with them.
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InSine:
        return 1 - std::cos(t * PI / 2);
    case Ease::OutSine:
        return std::sin(t * PI / 2);
    case Ease::InOutSine:
        return -0.5f * (std::cos(PI * t) - 1);
    case Ease::InBack:
        // Dips below zero first: with overshoot 1.7, t = 0.5 gives 0.25 * (1.35 - 1.7), about
        // -0.09.
        return t * t * ((overshoot + 1) * t - overshoot);
    case Ease::OutBack: {
        float u = t - 1;
        return u * u * ((overshoot + 1) * u + overshoot) + 1;
    }
    case Ease::InOutBack: {
        // Each half is drawn at half height, so the overshoot is enlarged to stay visible.
        float s = overshoot * 1.525f;
        float u = t * 2;
        if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
        u -= 2;
        return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    }
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::OutElastic: {
        // The decaying sine has not quite died out at t = 1, so the ends are returned exactly.
        if (t == 0 || t == 1) return t;
        // A period of zero or less selects 0.3, which also keeps the division below valid.
        float p = period > 0 ? period : 0.3f;
        return std::pow(2.f, -10 * t) * std::sin((t - p / 4) * (2 * PI) / p) + 1;
    }
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash:
        return FlashEase(t, overshoot, period);
    }
    (void)duration;
    return t;
}

Tween& Tween::SetEase(Ease e, float overshoot, float period) {
    _ease = e;
    _overshoot = overshoot;
    _period = period;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    // A negative count repeats without end; zero is treated as one pass.
    _loops = loops == 0 ? 1 : loops;
    _loopType = type;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    _delay = std::max(0.f, seconds);
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    _unscaled = unscaled;
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    _onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    _onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    _onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    _onKill = std::move(fn);
    return *this;
}
Tween& Tween::SetId(int id) {
    _userId = id;
    return *this;
}

// Marks the tween dead, after jumping to its end value if asked. The kill callback does not run
// here but in the manager's Tick.
void Tween::Kill(bool complete) {
    if (_killed) return;
    if (complete && !_complete) Complete();
    _killed = true;
}

void Tween::Complete() {
    if (_complete || _killed) return;
    // A tween finished before its first step has no start value yet, so it is prepared here before
    // the end value is applied.
    if (!_started) {
        _started = true;
        if (_prepare) _prepare();
        RunOnce(_onStart);
    }
    // An endless tween has no last loop, so it finishes at the end of its first. A Yoyo tween of 2
    // loops finishes on loop 1, which runs backwards, and so lands on its start value.
    int lastLoop = _loops < 0 ? 0 : _loops - 1;
    ApplyAt(_duration, lastLoop);
    // Set before the callback, so a Kill(true) from inside it does not complete the tween again.
    _complete = true;
    RunOnce(_onComplete);
    _killed = true;
}

// A callback that runs once is moved out first: it may replace itself, or kill its tween.
// A moved-from function need not be empty (some libraries copy small ones), so the
// callback is cleared by hand.
void Tween::RunOnce(std::function<void()>& callback) {
    std::function<void()> fn = std::move(callback);
    callback = nullptr;
    if (fn) fn();
}

void Tween::ApplyAt(float loopTime, int loopIndex) {
    // Tweens made by Delay have nothing to apply.
    if (!_apply) return;
    // A zero duration goes straight to the end value.
    float t = _duration > 0 ? loopTime / _duration : 1.f;
    // Odd Yoyo loops mirror time before easing, so the way back retraces the same curve: a quarter
    // into loop 1 is evaluated at 0.75.
    bool backwards = _loopType == LoopType::Yoyo && (loopIndex % 2 == 1);
    if (backwards) t = 1.f - t;
    _apply(Evaluate(_ease, t, _duration, _overshoot, _period), loopIndex);
}

// Moves the tween on by dt and returns false once it is finished or killed, which makes Tick mark
// it dead.
bool Tween::Advance(float dt) {
    if (_killed) return false;
    if (_delayElapsed < _delay) {
        _delayElapsed += dt;
        if (_delayElapsed < _delay) return true;
        // Only the time past the delay counts: a delay of 0.5 with 0.45 already waited and a dt of
        // 0.1 passes on 0.05.
        dt = _delayElapsed - _delay;
    }
    if (!_started) {
        _started = true;
        // Runs after the delay, so the start value is the one current when motion begins, not when
        // the tween was created.
        if (_prepare) _prepare();
        RunOnce(_onStart);
        // The start callback may have killed the tween; no value is written then.
        if (_killed) return false;
    }
    _elapsed += dt;
    bool infinite = _loops < 0;
    float total = infinite ? 0 : _duration * float(_loops);
    if (!infinite && _elapsed >= total) {
        // Applies the exact end rather than the elapsed time, so a long frame cannot overshoot it.
        ApplyAt(_duration, _loops - 1);
        if (_onUpdate) _onUpdate();
        _complete = true;
        RunOnce(_onComplete);
        return false;
    }
    // With a duration of 2, an elapsed time of 5 is loop 2 at time 1. Endless tweens of zero
    // duration stay on loop 0.
    int loopIndex = _duration > 0 ? int(_elapsed / _duration) : 0;
    float loopTime = _duration > 0 ? _elapsed - float(loopIndex) * _duration : 0.f;
    ApplyAt(loopTime, loopIndex);
    if (_onUpdate) _onUpdate();
    return !_killed;
}

Tween& TweenManager::Create(Object* target, float duration, std::function<void()> prepare,
                            std::function<void(float, int)> apply) {
    auto t = std::make_unique<Tween>();
    t->_id = ++_nextId;
    t->_target.SetObject(target);
    t->_duration = std::max(0.f, duration);
    t->_prepare = std::move(prepare);
    t->_apply = std::move(apply);
    t->_createdFrame = Time::frameCount();
    Tween& made = *t;
    _tweens.Add(std::move(t));
    return made;
}

Tween* TweenManager::Find(TweenId id) {
    for (const auto& t : _tweens)
        if (t && t->_id == id && !t->_killed) return t.get();
    return nullptr;
}

// Up to the count at the call: a completion callback may start tweens on the same target,
// and those live on.
int TweenManager::Kill(Object* target, bool complete) {
    int n = 0;
    _tweens.Walk([&](Tween* t) {
        if (t->_killed || t->_target.GetObject() != target) return;
        t->Kill(complete);
        ++n;
    });
    return n;
}

int TweenManager::KillById(int userId, bool complete) {
    int n = 0;
    _tweens.Walk([&](Tween* t) {
        if (t->_killed || t->_userId != userId) return;
        t->Kill(complete);
        ++n;
    });
    return n;
}

bool TweenManager::IsTweening(Object* target) const {
    for (const auto& t : _tweens)
        if (t && !t->_killed && t->_target.GetObject() == target) return true;
    return false;
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (const auto& t : _tweens)
        if (t && !t->_killed) ++n;
    return n;
}

void TweenManager::Clear() {
    if (!_tweens.walking()) {
        _tweens.Clear();
        return;
    }
    for (const auto& t : _tweens)
        if (t) {
            t->_killed = true;
            t->_onKill = nullptr;
        }
}

// A tween started by a callback waits for the next frame; one killed after the kill walk
// passed it has its kill callback next frame, then goes.
void TweenManager::Tick(long frame, float dt, float unscaledDt) {
    _tweens.Walk([&](Tween* t) {
        if (t->_killed) return;
        if (t->_target.index && !t->_target.IsAlive()) {
            t->_killed = true; // the target is gone: die silently
            return;
        }
        if (t->_createdFrame >= frame) return;
        if (!t->Advance(t->_unscaled ? unscaledDt : dt)) t->_killed = true;
    });
    // A killed tween stays while its kill callback (which may set another) is pending.
    _tweens.Walk([](Tween* t) {
        if (!t->_killed) return true;
        t->RunOnce(t->_onKill);
        return bool(t->_onKill);
    });
}

namespace tween {

namespace {
TweenManager& M() {
    // Needs a current world; tweens belong to it.
    return World::Current()->tweens();
}
Vec3 LerpV(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
} // namespace

Tween& Float(Object* target, float from, float to, float duration, std::function<void(float)> set) {
    return M().Create(target, duration, nullptr,
                      [from, to, set = std::move(set)](float e, int) { set(from + (to - from) * e); });
}

Tween& Float(Object* target, std::function<float()> get, float to, float duration,
             std::function<void(float)> set) {
    // Shared by both closures: prepare fills it when the tween starts, and apply reads it at each
    // step. The initial 0 is only a placeholder.
    auto from = std::make_shared<float>(0.f);
    return M().Create(
        target, duration, [from, get = std::move(get)] { *from = get(); },
        [from, to, set = std::move(set)](float e, int) { set(*from + (to - *from) * e); });
}

Tween& Vector(Object* target, std::function<Vec3()> get, Vec3 to, float duration,
              std::function<void(Vec3)> set) {
    auto from = std::make_shared<Vec3>(0.f);
    return M().Create(
        target, duration, [from, get = std::move(get)] { *from = get(); },
        [from, to, set = std::move(set)](float e, int) { set(LerpV(*from, to, e)); });
}

Tween& ColorTo(Object* target, std::function<Color()> get, Color to, float duration,
               std::function<void(Color)> set) {
    auto from = std::make_shared<Color>();
    return M().Create(
        target, duration, [from, get = std::move(get)] { *from = get(); },
        [from, to, set = std::move(set)](float e, int) { set(Color::Lerp(*from, to, e)); });
}

Tween& Move(Transform* t, Vec3 to, float duration) {
    // The closures hold the raw transform; Tick drops a tween whose target is gone before
    // advancing it.
    return Vector(
        t, [t] { return t->position(); }, to, duration, [t](Vec3 v) { t->SetPosition(v); });
}

Tween& LocalMove(Transform* t, Vec3 to, float duration) {
    return Vector(
        t, [t] { return t->localPosition(); }, to, duration, [t](Vec3 v) { t->SetLocalPosition(v); });
}

Tween& MoveY(Transform* t, float to, float duration) {
    return Float(
        t, [t] { return t->position().y; }, to, duration,
        [t](float y) {
            // Reads the position afresh at each step, so x and z stay free for other code to move.
            Vec3 p = t->position();
            p.y = y;
            t->SetPosition(p);
        });
}

Tween& Rotate(Transform* t, Vec3 eulerTo, float duration) {
    auto from = std::make_shared<Quat>();
    Quat to = QuatFromEuler(eulerTo);
    // Turns along the shorter arc between the two orientations, so the number of turns in eulerTo
    // is lost.
    return M().Create(
        t, duration, [from, t] { *from = t->rotation(); },
        [from, to, t](float e, int) { t->SetRotation(glm::slerp(*from, to, e)); });
}

Tween& LocalRotate(Transform* t, Vec3 eulerTo, float duration) {
    auto from = std::make_shared<Vec3>();
    // Blends the angles one by one instead, so going from 0 to 360 makes a full turn.
    return M().Create(
        t, duration, [from, t] { *from = t->localEulerAngles(); },
        [from, eulerTo, t](float e, int) { t->SetLocalEulerAngles(LerpV(*from, eulerTo, e)); });
}

Tween& Scale(Transform* t, Vec3 to, float duration) {
    return Vector(
        t, [t] { return t->localScale(); }, to, duration, [t](Vec3 v) { t->SetLocalScale(v); });
}

Tween& Scale(Transform* t, float to, float duration) {
    return Scale(t, Vec3(to), duration);
}

Tween& PunchScale(Transform* t, Vec3 punch, float duration) {
    auto from = std::make_shared<Vec3>();
    return M()
        .Create(
            t, duration, [from, t] { *from = t->localScale(); },
            [from, punch, t](float e, int) {
                // Two full sine waves that fade linearly, ending on the original scale. At e =
                // 0.125 the sine is 1 and the fade 0.875, so a punch of 0.2 adds 0.175.
                float wave = std::sin(e * PI * 4.f) * (1.f - e);
                t->SetLocalScale(*from + punch * wave);
            })
        .SetEase(Ease::Linear);
}

Tween& Jump(Transform* t, Vec3 to, float power, int numJumps, float duration) {
    auto from = std::make_shared<Vec3>();
    // A count of zero or less still makes one hop.
    int jumps = std::max(1, numJumps);
    return M()
        .Create(
            t, duration, [from, t] { *from = t->position(); },
            [from, to, power, jumps, t](float e, int) {
                Vec3 p = LerpV(*from, to, e);
                float hop = std::fmod(e * float(jumps), 1.f);
                if (e >= 1.f) hop = 0.f;
                // The parabola 4h(1 - h) peaks at 1 halfway through a hop, so power is the height
                // above the straight path. With 2 jumps, e = 0.25 gives hop 0.5 and the full
                // height.
                p.y += power * 4.f * hop * (1.f - hop);
                t->SetPosition(p);
            })
        .SetEase(Ease::Linear);
}

Tween& Delay(Object* target, float duration) {
    // With nothing to prepare or apply, only the timing and the callbacks remain.
    return M().Create(target, duration, nullptr, nullptr).SetEase(Ease::Linear);
}

int Kill(Object* target, bool complete) {
    return M().Kill(target, complete);
}

} // namespace tween

} // namespace engine
