/*
 * Drives Animator through small JSON controllers and checks its states, triggers, events, poses
 * and parse errors. The fixture builds a Dino/Body/Leg hierarchy for each test and adds two event
 * targets: a listener that records names and a component reached through registered operations.
 * Tests set triggers or call Play, advance time with Step or world.Frame, then read back the
 * state, its time, the leg's transform or the events heard. Log capture, time scale, detail focus
 * and the component registry are static, so tests that change the first three set or restore them
 * themselves.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/core/DetailFocus.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace engine;
using nlohmann::json;

namespace {

// Two states with a walk cycle on a child, a one-shot attack that returns by exit time,
// and a dying state reachable from anywhere.
const char* CONTROLLER = R"({
  "defaultState": "idle",
  "anyState": [ {"trigger": "dying", "to": "dying"} ],
  "states": [
    { "name": "idle", "length": 1.0,
      "transitions": [ {"trigger": "walk", "to": "walk"}, {"trigger": "attack", "to": "attack"},
                       {"trigger": "stroll", "to": "walk", "duration": 0.2} ] },
    { "name": "walk", "length": 1.0, "loop": true,
      "curves": [
        {"path": "Body/Leg", "property": "position", "keys": [[0, [0,0,0]], [0.5, [2,0,0]], [1, [0,0,0]]]},
        {"path": "Body/Leg", "property": "rotation", "keys": [[0, [0,0,0]], [1, [0,90,0]]]},
        {"path": "", "property": "scale", "keys": [[0, [1,1,1]], [1, [3,3,3]]]} ],
      "events": [ {"time": 0.25, "function": "Step"}, {"time": 0.75, "function": "Step"} ],
      "transitions": [ {"trigger": "idle", "to": "idle"} ] },
    { "name": "attack", "length": 0.5, "loop": false,
      "events": [ {"time": 0.0, "function": "Swing"}, {"time": 0.4, "function": "Hit"} ],
      "transitions": [ {"exitTime": 1.0, "to": "idle"} ] },
    { "name": "dying", "length": 1.0, "loop": false }
  ]
})";

// Records each event name it is offered, even the one it declines, so heard counts deliveries
// while AnimTestOperated::hits counts operations that ran.
struct AnimTestListener : Component, AnimationEventReceiver {
    DINO_COMPONENT(AnimTestListener, Component)
    std::vector<std::string> heard;
    bool OnAnimationEvent(const std::string& f) override {
        heard.push_back(f);
        return f != "Hit"; // leaves "Hit" to the registered operation
    }
};

// Is no AnimationEventReceiver, so events reach it only through the operations registered for its
// type in SetUpTestSuite.
struct AnimTestOperated : Component {
    DINO_COMPONENT(AnimTestOperated, Component)
    int hits = 0;
};

class AnimatorTest : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture; the registrations are static and serve all
    // its tests.
    static void SetUpTestSuite() {
        ComponentRegistry::Register<AnimTestOperated>();
        ComponentRegistry::AddMethod<AnimTestOperated>("Hit", [](AnimTestOperated& o, const Json&) {
            ++o.hits;
            return Json();
        });
        ComponentRegistry::AddMethod<AnimTestOperated>(
            "Step", [](AnimTestOperated& o, const Json&) { return Json(); });
    }
    void SetUp() override {
        Debug::SetPrinting(false);
        Debug::ClearCapture();
        controller = AnimatorController::Parse(json::parse(CONTROLLER), "test.json");
        ASSERT_TRUE(controller);
        // These names must match the curve path "Body/Leg", which is relative to the animator's
        // object; an empty path means that object itself.
        body = world.CreateGameObject("Body", root->transform());
        leg = world.CreateGameObject("Leg", body->transform());
        animator = root->AddComponent<Animator>();
        listener = root->AddComponent<AnimTestListener>();
        operated = root->AddComponent<AnimTestOperated>();
        // The animator gets a bare pointer while the fixture keeps ownership, so the controller
        // has to stay alive for as long as the animator is stepped.
        animator->SetController(controller.get());
    }
    void TearDown() override { Debug::SetPrinting(true); }
    int Count(const std::string& f) const {
        return int(std::count(listener->heard.begin(), listener->heard.end(), f));
    }

    World world;
    std::unique_ptr<AnimatorController> controller;
    // Members initialize in declaration order, so world has to be declared before root, whose
    // initializer creates an object in it.
    GameObject* root = world.CreateGameObject("Dino");
    GameObject* body = nullptr;
    GameObject* leg = nullptr;
    Animator* animator = nullptr;
    AnimTestListener* listener = nullptr;
    AnimTestOperated* operated = nullptr;
};

} // namespace

TEST_F(AnimatorTest, StartsInDefaultStateAndTriggerIsConsumedByItsTransition) {
    EXPECT_EQ(animator->currentStateName(), "idle");
    animator->SetTrigger("walk");
    EXPECT_TRUE(animator->IsTriggerSet("walk"));
    // Setting a trigger changes nothing by itself; transitions are looked at in Step.
    animator->Step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "walk");
    EXPECT_FALSE(animator->IsTriggerSet("walk"));
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionUsesIt) {
    animator->SetTrigger("idle"); // idle has no transition on "idle"
    // Half a second without a matching transition: a trigger neither expires with time nor is
    // dropped by a step that cannot use it.
    for (int i = 0; i < 5; ++i)
        animator->Step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "idle");
    EXPECT_TRUE(animator->IsTriggerSet("idle"));
    animator->SetTrigger("walk");
    animator->Step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "walk");
    animator->Step(0.1f); // the stale "idle" trigger now takes walk back to idle
    EXPECT_EQ(animator->currentStateName(), "idle");
    EXPECT_FALSE(animator->IsTriggerSet("idle"));
}

TEST_F(AnimatorTest, ResetTriggerCancelsAPendingTransition) {
    animator->SetTrigger("walk");
    animator->ResetTrigger("walk");
    // Resetting a trigger that was never set has to pass without effect.
    animator->ResetTrigger("never-set");
    animator->Step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "idle");
}

TEST_F(AnimatorTest, AnyStateWinsOverOwnTransitionsAndDoesNotReenterItself) {
    animator->SetTrigger("walk");
    animator->SetTrigger("dying");
    // Both triggers are pending, but only the one whose transition is taken gets consumed. The
    // same step also advances the new state, so dying is already 0.1 s in afterwards.
    animator->Step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "dying");
    EXPECT_TRUE(animator->IsTriggerSet("walk"));
    animator->Step(0.3f);
    // Dying is now the current state, so its any-state transition must not fire again; a restart
    // would leave the state time at 0.3 instead of 0.7.
    animator->SetTrigger("dying");
    animator->Step(0.3f);
    // Still the same pass through dying: no restart, the trigger waits.
    EXPECT_NEAR(animator->stateTime(), 0.7f, 1e-5f); // 0.1 + 0.3 + 0.3
    EXPECT_TRUE(animator->IsTriggerSet("dying"));
}

TEST_F(AnimatorTest, OneShotReturnsAtExitTimeAndFiresEachEventOnce) {
    animator->SetTrigger("attack");
    // Attack stands at 0.1, 0.2 and then 0.3 s, still short of "Hit" at 0.4.
    for (int i = 0; i < 3; ++i)
        animator->Step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "attack");
    EXPECT_EQ(Count("Swing"), 1); // time 0 fires on entry
    EXPECT_EQ(operated->hits, 0);
    animator->Step(0.15f); // 0.45 s in: passes 0.4
    EXPECT_EQ(operated->hits, 1);
    EXPECT_EQ(Count("Hit"), 1); // the receiver saw it, declined, the operation ran
    animator->Step(0.1f);       // clamps at the end, still no second hit
    EXPECT_EQ(operated->hits, 1);
    // The clamp left attack at 0.5 of 0.5 s, which meets the exit time of 1.0; one more step,
    // however short, lets that transition be taken without a trigger.
    animator->Step(0.01f); // normalized time >= 1 now: back to idle
    EXPECT_EQ(animator->currentStateName(), "idle");
    EXPECT_EQ(operated->hits, 1);
}

TEST_F(AnimatorTest, LoopingEventsFireOncePerCycleEvenWithLongSteps) {
    struct Case {
        float dt;
        int steps;
        int expected;
    };
    // Walk fires "Step" at 0.25 and 0.75 of each 1 s cycle.
    for (Case c : {Case{0.05f, 20, 2}, Case{0.5f, 4, 4}, Case{2.6f, 1, 5}, Case{0.0f, 10, 0}}) {
        listener->heard.clear();
        animator->Play("walk");
        for (int i = 0; i < c.steps; ++i)
            animator->Step(c.dt);
        EXPECT_EQ(Count("Step"), c.expected) << "dt " << c.dt;
    }
}

TEST_F(AnimatorTest, SpeedScalesTimeAndZeroSpeedFreezes) {
    animator->Play("walk");
    animator->speed = 0.5f;
    // One second at half speed is 0.5 s of a 1 s clip.
    animator->Step(1.0f);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5f);
    animator->speed = 0;
    animator->Step(1.0f);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, EventsReachOnEventListenersAndUnhandledOnesWarnOnce) {
    std::vector<std::string> seen;
    animator->onEvent.AddListener([&](std::string f) { seen.push_back(f); });
    animator->SetTrigger("attack");
    // A single step enters attack and passes both of its events, which must arrive in time order.
    // onEvent hears "Hit" too, although an operation handles it.
    animator->Step(0.45f);
    EXPECT_EQ(seen, (std::vector<std::string>{"Swing", "Hit"}));

    operated->SetEnabled(false);
    // Everything that could take an event is removed from here on, since the warning is for events
    // nobody receives. After the two destroy calls the fixture's operated and listener pointers
    // dangle, so Count cannot be used in the rest of this test.
    animator->onEvent.RemoveAllListeners();
    root->GetComponent<AnimTestListener>()->heard.clear();
    DestroyImmediate(operated);
    DestroyImmediate(listener);
    animator->Play("walk");
    // Two full cycles raise "Step" four times unhandled, yet only one warning may be logged.
    animator->Step(1.0f);
    animator->Step(1.0f);
    int warnings = 0;
    for (auto& l : Debug::Lines())
        if (l.text.find("'Step' has no receiver") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(AnimatorTest, PoseInterpolatesKeysLinearlyOnNamedChildren) {
    struct Case {
        float t;
        float legX;
        float legYaw;
        float scale;
    };
    // The leg moves from 0 to 2 by 0.5 s and back to 0 by 1 s, while yaw and scale run straight
    // across the whole second. At 0.25 s that gives x = 1, yaw = 90 × 0.25 = 22.5 and scale = 1 +
    // 2 × 0.25 = 1.5.
    for (Case c :
         {Case{0.25f, 1.f, 22.5f, 1.5f}, Case{0.5f, 2.f, 45.f, 2.f}, Case{0.75f, 1.f, 67.5f, 2.5f}}) {
        // Play restarts walk even when it is already current. Otherwise the second case would be
        // read at 0.25 + 0.5 = 0.75 s, where x is 1 rather than 2.
        animator->Play("walk");
        animator->Step(c.t);
        Transform* lt = leg->transform();
        EXPECT_NEAR(lt->localPosition().x, c.legX, 1e-4f) << c.t;
        EXPECT_NEAR(lt->localEulerAngles().y, c.legYaw, 1e-2f) << c.t;
        EXPECT_NEAR(root->transform()->localScale().y, c.scale, 1e-4f) << c.t;
    }
}

TEST_F(AnimatorTest, PlayJumpsToStateAndUnknownStateWarns) {
    // The second argument is a normalized start time: 0.5 of attack's 0.5 s length is 0.25 s in.
    animator->Play("attack", 0.5f);
    EXPECT_EQ(animator->currentStateName(), "attack");
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5f);
    // An unknown name is logged and leaves the current state as it was.
    animator->Play("nope");
    EXPECT_EQ(animator->currentStateName(), "attack");
    EXPECT_TRUE(Debug::Contains("no state 'nope'"));
}

TEST_F(AnimatorTest, UpdatesInGameTimeInsideTheWorldFrame) {
    animator->Play("walk");
    // The time scale is static rather than part of the world, so it has to be back at 1 before the
    // test ends.
    Time::SetTimeScale(0);
    for (int i = 0; i < 10; ++i)
        world.Frame(0.05f);
    EXPECT_NEAR(animator->stateTime(), 0.f, 1e-6f);
    Time::SetTimeScale(1);
    for (int i = 0; i < 10; ++i)
        world.Frame(0.05f);
    EXPECT_NEAR(animator->stateTime(), 0.5f, 1e-3f);
    animator->SetEnabled(false); // disabled controllers hold their pose
    // An enabled animator would move on to 0.55 s here.
    world.Frame(0.05f);
    EXPECT_NEAR(animator->stateTime(), 0.5f, 1e-3f);
}

TEST_F(AnimatorTest, FarFromTheDetailFocusPosesAreWrittenInTurnsWhileEventsKeepTime) {
    animator->Play("walk");
    // The animator's object is at the origin, 100 units from the focus and so well outside its
    // radius of 30.
    DetailFocus::Set(Vec3(100, 0, 0), 30);
    int writes = 0;
    float lastX = leg->transform()->localPosition().x;
    for (int i = 0; i < 40; ++i) {
        world.Frame(0.025f);
        const float x = leg->transform()->localPosition().x;
        // A pose write is inferred from the leg's x changing; a write that yields the same x goes
        // uncounted.
        if (x != lastX) ++writes;
        lastX = x;
    }
    EXPECT_EQ(Count("Step"), 2) << "one second of walking fires both steps, near or far";
    // 40 frames of 0.025 s should give about one write per FAR_POSE_INTERVAL frames. The margins
    // allow for where in its turn the animator starts and for rounding in the division.
    EXPECT_GE(writes, 40 / Animator::FAR_POSE_INTERVAL - 1);
    EXPECT_LE(writes, 40 / Animator::FAR_POSE_INTERVAL + 2);

    DetailFocus::Set(Vec3(0), 30); // near again: every frame once the animator has looked
    // Nearness is looked up only now and then, so these frames let the animator notice the new
    // focus before writes are counted. lastX is kept current, so the first counted frame compares
    // with the one just before it.
    for (int i = 0; i < Animator::FAR_CHECK_INTERVAL; ++i) {
        world.Frame(0.025f);
        lastX = leg->transform()->localPosition().x;
    }
    writes = 0;
    for (int i = 0; i < 10; ++i) {
        world.Frame(0.025f);
        const float x = leg->transform()->localPosition().x;
        if (x != lastX) ++writes;
        lastX = x;
    }
    EXPECT_EQ(writes, 10);
    // The focus is static too, so it is not left in place for later tests.
    DetailFocus::Set(Vec3(0), 0);
}

TEST(AnimatorControllerParse, BrokenPartsAreReportedWithFileAndLine) {
    Debug::SetPrinting(false);
    Debug::ClearCapture();
    std::string text = R"({
  "defaultState": "missing",
  "states": [
    { "name": "a", "length": -1,
      "curves": [ {"path": "X", "property": "colour", "keys": [[0, [0,0,0]]]},
                  {"path": "Y", "property": "position", "keys": [[0, [0,0]]]} ],
      "transitions": [ {"trigger": "go", "to": "b"}, {"to": "a"} ] }
  ]
})";
    // Parsed JSON no longer knows its lines; the raw text is passed along so that messages can
    // name them.
    auto c = AnimatorController::Parse(json::parse(text), "Animators/Broken.json", &text);
    ASSERT_TRUE(c); // the sound parts survive
    EXPECT_EQ(c->states.size(), 1u);
    // The unknown default falls back to the first state, and the negative length becomes 1. Both
    // curves go, one for its property and one for a key with two numbers instead of three; both
    // transitions go, one for its unknown target and one for having no trigger.
    EXPECT_EQ(c->defaultState, 0);
    EXPECT_TRUE(c->states[0].curves.empty());
    EXPECT_TRUE(c->states[0].transitions.empty());
    EXPECT_FLOAT_EQ(c->states[0].length, 1.f);
    for (const char* msg :
         {"Animators/Broken.json:2: default state 'missing'", "Broken.json:4: state 'a' needs a positive",
          "Broken.json:5: property 'colour'", "Broken.json:6: a key is", "unknown state 'b'",
          "Broken.json:7: transition to 'a' needs a trigger"})
        EXPECT_TRUE(Debug::Contains(msg)) << msg;
    // Without a single state there is nothing to fall back on, so the result is null.
    EXPECT_FALSE(AnimatorController::Parse(json::parse(R"({"states": []})"), "Empty.json"));
    Debug::SetPrinting(true);
}

TEST(AnimatorControllerLoad, ExampleContentLoadsAndMissingFileIsNamed) {
    Debug::SetPrinting(false);
    Resources::SetRoots({DINO_CONTENT_DIR});
    // Makes the first Load read the file, whatever earlier tests have loaded.
    AnimatorController::ClearCache();
    const AnimatorController* c = AnimatorController::Load("Animators/ExampleDino");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->states[size_t(c->defaultState)].name, "iddle");
    // FindState returns an index, negative when the name is not found.
    for (const char* s : {"iddle", "walk", "run", "attack1", "attack2", "dying"})
        EXPECT_GE(c->FindState(s), 0) << s;
    EXPECT_EQ(AnimatorController::Load("Animators/ExampleDino"), c); // cached

    Debug::ClearCapture();
    World world;
    GameObject* go = world.CreateGameObject("Npc");
    auto* a = go->AddComponent<Animator>(); // awoken at once: the path is empty
    a->controller.path = "Animators/DoesNotExist";
    // The Awake run by AddComponent saw an empty path, so it is called again by hand to try the
    // missing file.
    a->Awake();
    EXPECT_EQ(a->runtimeController(), nullptr);
    EXPECT_TRUE(Debug::Contains("Animators/DoesNotExist"));
    // The trigger is kept although there is no controller yet, and it takes effect once one has
    // loaded.
    a->SetTrigger("run");
    a->Step(0.1f); // no controller: harmless
    EXPECT_EQ(a->currentStateName(), "");
    a->controller.path = "Animators/ExampleDino"; // set after creation: picked up on the next step
    a->Step(0.1f);
    // The same pointer as c shows that the animator shares the cached controller instead of
    // parsing its own copy.
    EXPECT_EQ(a->runtimeController(), c);
    a->Step(0.1f); // the pending "run" is taken now
    EXPECT_EQ(a->currentStateName(), "run");
    Debug::SetPrinting(true);
}

namespace {
struct AnimTestRoarBase : Component {
    DINO_ABSTRACT_COMPONENT(AnimTestRoarBase, Component)
    int roars = 0;
};
// Created through its C++ type, so it needs no registration; finding "Roar" for it means going up
// to the base type's operations.
struct AnimTestRoarDerived final : AnimTestRoarBase {
    DINO_COMPONENT(AnimTestRoarDerived, AnimTestRoarBase) // not registered itself
};
} // namespace

TEST(AnimatorEvents, OperationsRegisteredOnABaseTypeAreFound) {
    Debug::SetPrinting(false);
    ComponentRegistry::Register<AnimTestRoarBase>();
    ComponentRegistry::AddMethod<AnimTestRoarBase>("Roar", [](AnimTestRoarBase& r, const Json&) {
        ++r.roars;
        return Json();
    });
    // No defaultState is given, so the single state "a" is the one that runs.
    auto ctrl = AnimatorController::Parse(
        json::parse(
            R"({"states": [{"name": "a", "length": 1, "events": [{"time": 0.5, "function": "Roar"}]}]})"),
        "roar.json");
    World world;
    GameObject* go = world.CreateGameObject("Rex");
    auto* roar = go->AddComponent<AnimTestRoarDerived>();
    auto* anim = go->AddComponent<Animator>();
    anim->SetController(ctrl.get());
    // Passes the event at 0.5 s once.
    anim->Step(0.6f);
    EXPECT_EQ(roar->roars, 1);
    Debug::SetPrinting(true);
}

TEST_F(AnimatorTest, TransitionDurationCrossFadesFromTheHeldPose) {
    // Idle has no curves, so the leg stays at -4 until the fade takes that as its starting pose.
    leg->transform()->SetLocalPosition({-4, 0, 0});
    animator->SetTrigger("stroll");
    animator->Step(0.1f); // half the fade: half-way from -4 to the clip's 0.4 at 0.1 s
    EXPECT_NEAR(leg->transform()->localPosition().x, (-4 + 0.4f) * 0.5f, 1e-4f);
    animator->Step(0.1f); // fade over: the clip alone
    EXPECT_NEAR(leg->transform()->localPosition().x, 0.8f, 1e-4f);
    animator->SetTrigger("idle");
    // Gives idle a step of its own, so the "idle" trigger is used up before "walk" is set.
    animator->Step(0.05f);
    animator->SetTrigger("walk"); // no duration: snaps
    // At 0.25 s the clip alone puts the leg at 4 × 0.25 = 1.
    animator->Step(0.25f);
    EXPECT_NEAR(leg->transform()->localPosition().x, 1.f, 1e-4f);
}
