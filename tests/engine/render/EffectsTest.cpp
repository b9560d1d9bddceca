#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Effects.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"

using namespace engine;

namespace {
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderComponents(); }
    // The time scale outlives the world, so a test that sets it to 0 must not freeze the next one.
    void TearDown() override { Time::SetTimeScale(1); }
    // Returns a stopped, empty system with a rate of 0: it emits only what the test adds through
    // bursts, a rate or Emit.
    ParticleSystem* System(bool looping, bool playOnAwake = true) {
        GameObject* go = world.CreateGameObject("Fx");
        auto* p = go->AddComponent<ParticleSystem>(); // awoken at once: fields first, then Awake by hand
        p->Stop(true);
        p->looping = looping;
        p->playOnAwake = playOnAwake;
        p->rateOverTime = 0;
        p->duration = 1;
        p->startLifetime = 0.5f;
        return p;
    }
    void Run(float seconds, float dt = 0.02f) {
        // The small slack keeps rounding in the summed t from adding a frame: 0.5 s at 0.02 is 25
        // frames.
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            world.Frame(dt);
    }
    World world;
};
} // namespace

TEST_F(EffectsTest, NonLoopingBurstPlaysUntilItsLastParticleDies) {
    ParticleSystem* p = System(false);
    p->bursts = {{0, 12}, {0.5f, 3}};
    p->Play();
    world.Frame(0.02f);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 12); // the burst at 0 goes off on the first frame
    Run(0.5f);
    EXPECT_EQ(p->particleCount(), 3); // the first burst died at 0.5 s, the second was just born
    Run(0.6f);                        // cycle over at 1 s, second burst dies at ~1.02 s
    EXPECT_FALSE(p->isEmitting());
    Run(0.1f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isPlaying());
    p->Play(); // replays from the start
    world.Frame(0.02f);
    EXPECT_EQ(p->particleCount(), 12);
}

TEST_F(EffectsTest, RateEmissionLoopsAndStopLetsParticlesFinish) {
    ParticleSystem* p = System(true);
    p->rateOverTime = 50;
    p->startLifetime = 10;
    p->Play();
    Run(2.f);
    // 50 a second for 2 s makes 100; the 10 s lifetime means none has died yet.
    EXPECT_NEAR(p->particleCount(), 100, 2);
    EXPECT_TRUE(p->isPlaying());
    // A plain Stop ends isPlaying at once but leaves living particles alone; Stop(true) removes
    // them too.
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    int left = p->particleCount();
    Run(0.5f);
    EXPECT_EQ(p->particleCount(), left); // alive, no new ones
    p->Stop(true);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(EffectsTest, LoopingBurstRepeatsEachCycleEvenAcrossLongFrames) {
    ParticleSystem* p = System(true);
    p->bursts = {{0.25f, 5}};
    p->startLifetime = 100;
    p->Play();
    Run(3.f, 0.05f);
    // With a cycle of 1 s the burst goes off at 0.25, 1.25 and 2.25, 3 * 5 = 15. The long step
    // adds those at 3.25 and 4.25.
    EXPECT_EQ(p->particleCount(), 15);
    p->Simulate(2.f); // one long step covers two more cycles
    EXPECT_EQ(p->particleCount(), 25);
}

TEST_F(EffectsTest, GameTimeDrivesTheSimulationAndPlayOnAwakeStartsIt) {
    GameObject* go = world.CreateGameObject("Dust");
    // Adding a component to an active object awakes it at once, before its fields could be set, so
    // the object is inactive meanwhile.
    go->SetActive(false);
    auto* p = go->AddComponent<ParticleSystem>();
    p->bursts = {{0, 4}};
    p->rateOverTime = 0;
    go->SetActive(true); // awakes now, with its fields set
    EXPECT_TRUE(p->isPlaying());
    Time::SetTimeScale(0);
    Run(1.f);
    // With game time standing still even the burst at 0 must wait.
    EXPECT_EQ(p->particleCount(), 0);
    Time::SetTimeScale(1);
    world.Frame(0.02f);
    EXPECT_EQ(p->particleCount(), 4);
}

TEST_F(EffectsTest, ParticlesMoveFallAndChangeOverLife) {
    ParticleSystem* p = System(false);
    p->shape = ParticleShape::Cone;
    // No angle and no radius send every particle straight up from one point, so the position can
    // be worked out exactly.
    p->coneAngle = 0;
    p->shapeRadius = 0;
    p->startSpeed = 10;
    p->gravityModifier = 1;
    p->startLifetime = 2;
    p->startColor = Color(1, 0, 0, 1);
    p->endColor = Color(0, 0, 1, 0);
    p->startSize = 1;
    p->endSizeMultiplier = 3;
    p->maxParticles = 5;
    p->Emit(20);
    ASSERT_EQ(p->particleCount(), 5); // capped
    // One second is half of the 2 s lifetime, so colour and size are half way: red 0.5, alpha 0.5,
    // size 2 between 1 and 3. Gravity changes the speed before the move, so y is 10 - 9.81 = 0.19
    // after this single step.
    p->Simulate(1.f);
    const Particle& q = p->particles()[0];
    EXPECT_NEAR(q.position.y, 10 - 9.81f, 0.01f); // straight up, then gravity
    EXPECT_NEAR(q.position.x, 0, 1e-4f);
    EXPECT_NEAR(p->ColorAt(q).r, 0.5f, 1e-4f);
    EXPECT_NEAR(p->ColorAt(q).a, 0.5f, 1e-4f);
    EXPECT_NEAR(p->SizeAt(q), 2.f, 1e-4f);
}

TEST_F(EffectsTest, ParticlesAndTrailsDrawAsOneBatchEach) {
    GameObject* camGo = world.CreateGameObject("Cam");
    camGo->AddComponent<Camera>();
    camGo->transform()->SetPosition({0, 0, -20});
    ParticleSystem* a = System(true);
    ParticleSystem* b = System(true);
    a->Emit(10);
    b->Emit(7);
    GameObject* mover = world.CreateGameObject("Sword");
    auto* trail = mover->AddComponent<TrailRenderer>();
    // Longer than the 0.2 s of movement below, so no point expires and ten points make nine quads.
    trail->time = 1;
    for (int i = 0; i < 10; ++i) {
        mover->transform()->SetPosition({float(i) * 0.5f, 0, 0});
        world.Frame(0.02f);
    }
    EXPECT_EQ(trail->points().size(), 10u);
    NullRenderer r;
    r.Render(world, nullptr);
    const SceneView& v = r.lastViews().back();
    ASSERT_EQ(v.blended.size(), 2u); // particles (soft dot), trail quads (plain)
    EXPECT_EQ(v.blended[0].instances.size(), size_t(a->particleCount() + b->particleCount()));
    EXPECT_EQ(v.blended[1].instances.size(), 9u);
    EXPECT_EQ(r.stats().meshDrawCalls, 2);
}

// The marks on the ground lie under the effects (right after the blob shadows), a burst's
// core that must read through everything comes last, in a batch of its own; a mark not
// laid again for a frame is gone, and one out of view is not drawn.
TEST_F(EffectsTest, GroundMarksComeFirstAndOnTopParticlesLastInTheBlendedPass) {
    GameObject* camGo = world.CreateGameObject("Cam");
    camGo->AddComponent<Camera>();
    camGo->transform()->SetPosition({0, 10, -20});
    camGo->transform()->LookAt({0, 0, 0});
    ParticleSystem* dust = System(true);
    ParticleSystem* core = System(true);
    core->onTop = true;
    dust->Emit(6);
    core->Emit(4);
    NullRenderer r;
    world.Frame(0.02f);
    GroundMarks::Set(world,
                     {{{0, 0, 0}, 1.5f, Color(0.3f, 0.8f, 1, 1)}, {{0, 0, -400}, 1.5f, Color::White()}});
    r.Render(world, nullptr);
    const SceneView& v = r.lastViews().back();
    ASSERT_EQ(v.blended.size(), 3u);
    EXPECT_EQ(v.blended[0].instances.size(), 1u) << "the mark in view, not the one behind the camera";
    EXPECT_NEAR(v.blended[0].instances[0].color.b, 1, 1e-6f);
    EXPECT_FALSE(v.blended[1].key.onTop);
    EXPECT_EQ(v.blended[1].instances.size(), size_t(dust->particleCount()));
    EXPECT_TRUE(v.blended[2].key.onTop) << "the core goes last, on top of everything";
    EXPECT_EQ(v.blended[2].instances.size(), size_t(core->particleCount()));
    world.Frame(0.02f);
    world.Frame(0.02f);
    r.Render(world, nullptr);
    EXPECT_EQ(r.lastViews().back().blended.size(), 2u) << "marks not laid again are gone";
    GroundMarks::Clear(world);
}

TEST_F(EffectsTest, TrailPointsExpireAndSkipTinyMoves) {
    GameObject* mover = world.CreateGameObject("Dash");
    auto* trail = mover->AddComponent<TrailRenderer>();
    trail->time = 0.2f;
    trail->minVertexDistance = 0.5f;
    // All the moves up to the last count take 8 frames, 0.16 s, so nothing has reached the 0.2 s
    // limit yet.
    for (int i = 0; i < 5; ++i) {
        mover->transform()->SetPosition({float(i), 0, 0});
        world.Frame(0.02f);
    }
    EXPECT_EQ(trail->points().size(), 5u);
    mover->transform()->SetPosition({4.1f, 0, 0}); // a new head...
    world.Frame(0.02f);
    EXPECT_EQ(trail->points().size(), 6u);
    // The length is measured from the last fixed point at x = 4: 0.3 is under 0.5 and only moves
    // the head, while 0.6 is enough to fix it.
    mover->transform()->SetPosition(
        {4.3f, 0, 0}); // ...that follows while it is shorter than minVertexDistance
    world.Frame(0.02f);
    EXPECT_EQ(trail->points().size(), 6u);
    EXPECT_NEAR(trail->points().back().position.x, 4.3f, 1e-5f);
    mover->transform()->SetPosition({4.6f, 0, 0}); // long enough: the head stays, a new one starts
    world.Frame(0.02f);
    EXPECT_EQ(trail->points().size(), 7u);
    Run(0.3f); // standing still: the old points age out
    EXPECT_LE(trail->points().size(), 1u);
}
