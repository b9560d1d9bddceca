#pragma once
// Tweens: animate a value over time with an easing, loops and callbacks. Each tween has a
// target object; it dies with the target and can be killed by target.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/StableList.h"

namespace engine {

class Transform;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};
// The default easing of every tween, as in the tweening library the game was tuned with.
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;

enum class LoopType { Restart, Yoyo, Incremental };

float Evaluate(Ease ease, float t, float duration, float overshoot, float period);

using TweenId = uint64_t;

class Tween {
public:
    Tween& SetEase(Ease e, float overshoot = 1.70158f, float period = 0.f);
    // loops = -1 loops for ever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    // Runs on real time, ignoring the time scale.
    Tween& SetUpdate(bool unscaled);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);
    Tween& SetId(int id);

    TweenId id() const { return _id; }
    Object* target() const { return _target.GetObject(); }
    float duration() const { return _duration; }
    float Elapsed() const { return _elapsed; }
    bool IsComplete() const { return _complete; }
    void Kill(bool complete = false);
    void Complete();

private:
    friend class TweenManager;
    bool Advance(float dt); // false when finished
    void ApplyAt(float loopTime, int loopIndex);
    static void RunOnce(std::function<void()>& callback);

    TweenId _id = 0;
    int _userId = 0;
    RefBase _target;
    float _duration = 0;
    float _delay = 0;
    float _elapsed = 0; // excludes the delay
    float _delayElapsed = 0;
    Ease _ease = DEFAULT_EASE;
    float _overshoot = 1.70158f, _period = 0;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    bool _unscaled = false;
    bool _started = false;
    bool _complete = false;
    bool _killed = false;
    long _createdFrame = 0;
    std::function<void()> _prepare;         // captures start values
    std::function<void(float, int)> _apply; // eased 0..1, loop index
    std::function<void()> _onStart, _onUpdate, _onComplete, _onKill;
};

class TweenManager {
public:
    // A tween of any value: `prepare` runs when the tween starts (after its delay), `apply`
    // receives the eased progress 0..1 and the loop index.
    Tween& Create(Object* target, float duration, std::function<void()> prepare,
                  std::function<void(float, int)> apply);
    Tween* Find(TweenId id);
    int Kill(Object* target, bool complete = false);
    int KillById(int userId, bool complete = false);
    bool IsTweening(Object* target) const;
    size_t ActiveCount() const;
    // Callbacks may start, kill and complete tweens, and clear the manager.
    void Tick(long frame, float dt, float unscaledDt);
    // Drops every tween, without kill callbacks.
    void Clear();

private:
    // Tweens are held by pointer, so one keeps its place while callbacks start others.
    StableList<std::unique_ptr<Tween>> _tweens;
    TweenId _nextId = 0;
};

// The common tweens, created on the current world's manager.
namespace tween {
Tween& Float(Object* target, float from, float to, float duration, std::function<void(float)> set);
Tween& Float(Object* target, std::function<float()> get, float to, float duration,
             std::function<void(float)> set);
Tween& Vector(Object* target, std::function<Vec3()> get, Vec3 to, float duration,
              std::function<void(Vec3)> set);
Tween& ColorTo(Object* target, std::function<Color()> get, Color to, float duration,
               std::function<void(Color)> set);
Tween& Move(Transform* t, Vec3 to, float duration);
Tween& LocalMove(Transform* t, Vec3 to, float duration);
Tween& MoveY(Transform* t, float to, float duration);
Tween& Rotate(Transform* t, Vec3 eulerTo, float duration);
Tween& LocalRotate(Transform* t, Vec3 eulerTo, float duration);
Tween& Scale(Transform* t, Vec3 to, float duration);
Tween& Scale(Transform* t, float to, float duration);
Tween& PunchScale(Transform* t, Vec3 punch, float duration);
// Jumps to `to` along parabolas: `numJumps` hops of height `power`.
Tween& Jump(Transform* t, Vec3 to, float power, int numJumps, float duration);
// An empty tween, for a callback after `duration` (a sequence's interval).
Tween& Delay(Object* target, float duration);
int Kill(Object* target, bool complete = false);
} // namespace tween

} // namespace engine
