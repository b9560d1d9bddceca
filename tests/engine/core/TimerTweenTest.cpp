/*
 * Steps a World by hand in fixed frame lengths and checks how scheduler waits, tweens and the
 * clock advance. The fixture's Run turns seconds into whole frames while callbacks bump local
 * counters that the assertions read afterwards, so frames rather than real elapsed time decide the
 * outcome. Waits and tweens hang on an owner component or a target, which is why the fixture
 * builds a game object first. The last test plays eighteen hours of frames before it measures
 * short waits.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
struct Dummy : Component {
    DINO_COMPONENT(Dummy, Component)
};

class TimerTest : public ::testing::Test {
protected:
    void Run(float seconds, float dt = 0.02f) {
        // The 1e-4 margin absorbs the rounding of repeated float additions: 0.4 s at 0.02 s gives
        // 20 frames, not a stray 21st.
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            world.Frame(dt);
    }
    // Must stay ahead of go and owner: members are initialized in declaration order and both are
    // built from it.
    World world;
    GameObject* go = world.CreateGameObject("owner");
    Dummy* owner = go->AddComponent<Dummy>();
};
} // namespace

TEST_F(TimerTest, GameTimeWaitStopsWhileTimeScaleIsZeroRealTimeDoesNot) {
    int scaled = 0, unscaled = 0;
    Time::SetTimeScale(0);
    world.scheduler().Invoke(
        owner, 0.5f, [&] { ++scaled; }, false);
    world.scheduler().Invoke(
        owner, 0.5f, [&] { ++unscaled; }, true);
    Run(0.4f);
    EXPECT_EQ(unscaled, 0);
    Run(0.2f);
    EXPECT_EQ(unscaled, 1);
    Run(2.f);
    EXPECT_EQ(scaled, 0);
    Time::SetTimeScale(1);
    // 26 frames of 0.02 s cover the whole 0.5 s, because the frames at scale zero added nothing to
    // this wait.
    Run(0.52f);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TimerTest, TimersDieWithTheirOwnerAndEmptyActionsReportAtTheEnd) {
    int ran = 0;
    world.scheduler().Invoke(owner, 0.1f, [&] { ++ran; });
    world.scheduler().Invoke(owner, 0.1f, nullptr);
    Debug::ClearCapture();
    Run(0.06f);
    EXPECT_EQ(Debug::ErrorCount(), 0); // reported when the wait ends, not when asked
    Run(0.06f);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(Debug::ErrorCount(), 1);
    world.scheduler().Invoke(owner, 0.1f, [&] { ++ran; });
    world.Destroy(go);
    Run(0.3f);
    EXPECT_EQ(ran, 1);
}

TEST_F(TimerTest, TweenReachesItsEndCallsCompleteOnceAndCanBeKilledByTarget) {
    Transform* t = go->transform();
    int completed = 0;
    tween::Move(t, {10, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Run(0.5f);
    EXPECT_NEAR(t->position().x, 4.8f, 0.25f); // first tick lands a frame after creation
    Run(0.6f);
    EXPECT_FLOAT_EQ(t->position().x, 10.f);
    EXPECT_EQ(completed, 1);

    int killedComplete = 0;
    tween::Scale(t, 3.f, 1.f).OnComplete([&] { ++killedComplete; });
    Run(0.2f);
    // The move has already finished, so the scale tween is the only one left on this target.
    EXPECT_EQ(tween::Kill(t), 1);
    Run(1.f);
    EXPECT_EQ(killedComplete, 0);
    EXPECT_LT(t->localScale().x, 3.f);
}

TEST_F(TimerTest, YoyoLoopsReturnAndDelayWaits) {
    float value = 0;
    tween::Float(owner, 0.f, 1.f, 0.2f, [&](float v) { value = v; })
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .SetDelay(0.1f);
    Run(0.1f);
    EXPECT_FLOAT_EQ(value, 0.f);
    // 0.32 s in, the delay is over and the first 0.2 s loop is around its peak; the second loop is
    // back at 0 by 0.5 s.
    Run(0.22f);
    EXPECT_GT(value, 0.8f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(value, 0.f);
}

TEST(EaseTest, EndpointsAndShapes) {
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack, Ease::OutCubic}) {
        EXPECT_NEAR(Evaluate(e, 0, 1, 1.70158f, 0), 0.f, 1e-5);
        EXPECT_NEAR(Evaluate(e, 1, 1, 1.70158f, 0), 1.f, 1e-5);
    }
    EXPECT_GT(Evaluate(Ease::OutQuad, 0.5f, 1, 0, 0), 0.5f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f, 1, 1.70158f, 0), 1.f);
    // A flash of 4 goes to the end value and back twice.
    EXPECT_NEAR(Evaluate(Ease::Flash, 0.25f, 1, 4, 0), 1.f, 1e-4);
    EXPECT_NEAR(Evaluate(Ease::Flash, 0.5f, 1, 4, 0), 0.f, 1e-4);
}

namespace {
struct Stepper : Component {
    DINO_COMPONENT(Stepper, Component)
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
};
} // namespace

// Game time is kept in double: after eighteen hours in one process a 1/60 s frame still
// advances the clock by 1/60 s, physics keeps 50 steps a second and a timer still waits
// the frames its delay asks for.
TEST(LongRunTest, ClockAndTimersKeepTheirResolutionAfterEighteenHours) {
    World world;
    constexpr float DT = 1.f / 60.f;
    constexpr long FRAMES = 18L * 3600 * 60;
    for (long i = 0; i < FRAMES; ++i)
        world.Frame(DT);
    // The sum is 64800 s, where neighbouring floats lie about 0.004 s apart, a quarter of a frame.
    EXPECT_NEAR(Time::time(), double(FRAMES) * double(DT), 0.01);
    EXPECT_NEAR(Time::unscaledTime(), double(FRAMES) * double(DT), 0.01);

    auto* stepper = world.CreateGameObject("stepper")->AddComponent<Stepper>();
    world.Frame(DT);
    stepper->fixed = 0;
    long firedAt = -1, frame = 0;
    world.scheduler().Invoke(stepper, 0.5f, [&] { firedAt = frame; });
    int fast = 0;
    // Each run queues the next wait from the frame it fired in, so the unused part of the second
    // frame is not carried over; carrying it would give about 50 runs instead of 30. The type is
    // spelled out because the lambda names itself.
    std::function<void()> tick = [&] {
        ++fast;
        world.scheduler().Invoke(stepper, 0.02f, tick);
    };
    world.scheduler().Invoke(stepper, 0.02f, tick);
    for (frame = 1; frame <= 60; ++frame)
        world.Frame(DT);
    EXPECT_NEAR(stepper->fixed, 50, 1);
    EXPECT_EQ(firedAt, 30);
    EXPECT_EQ(fast, 30); // every 0.02 s wait takes two frames of 1/60 s
}
