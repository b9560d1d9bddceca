/*
 * Drives the trigger side of the physics engine through whole world frames and checks who hears
 * enter, stay and exit, and how often. Make builds an object with a collider and a Recorder, the
 * test moves or changes something, Frames lets the fixed steps run, and Count looks up exact
 * strings in the shared log. Changes to a scene show up in the log only after frames have run, so
 * tests call Frames before they check and often clear the log between phases. Distances are chosen
 * just inside or just outside contact, so a small error in shape or scaling flips a result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {
// Records every trigger call its object receives as "self>enter>other".
struct Recorder : Component {
    DINO_COMPONENT(Recorder, Component)
    std::vector<std::string>* log = nullptr;
    // The log pointer must be set before the first step, because it is used without a null check.
    // Make sets it in the same statement that adds the Recorder.
    void Add(const char* what, Collider& other) {
        log->push_back(gameObject()->name + ">" + what + ">" + other.gameObject()->name);
    }
    void OnTriggerEnter(Collider& o) override { Add("enter", o); }
    void OnTriggerStay(Collider& o) override { Add("stay", o); }
    void OnTriggerExit(Collider& o) override { Add("exit", o); }
};

// Counts fixed steps, so that a test can compare stay calls with the steps that really ran instead
// of assuming one step per frame.
struct StepCounter : Component {
    DINO_COMPONENT(StepCounter, Component)
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// Removes its own object at once, in the middle of the engine's round of calls. The ordinary
// Destroy would wait for the end of the frame and would not exercise that case.
struct SelfDestroy : Component {
    DINO_COMPONENT(SelfDestroy, Component)
    void OnTriggerEnter(Collider&) override { gameObject()->world()->DestroyImmediate(gameObject()); }
};

// A collider whose disable step never reaches the engine's.
struct ForgetfulSphere : Collider {
    DINO_COMPONENT(ForgetfulSphere, Collider)
    void OnDisable() override {}
    // The shape follows the position only: the radius stays 0.5 whatever the object's scale.
    WorldShape ComputeWorldShape() const override {
        WorldShape s;
        s.center = transform()->position();
        s.radius = 0.5f;
        return s;
    }
    // Only the first value is given; the other seven elements become zero.
    std::array<float, 8> LocalParams() const override { return {0.5f}; }
};

class TriggerTest : public ::testing::Test {
protected:
    // The layer matrix is static and outlives the fixture's world. Without this reset, pairs
    // ignored by one test would stay ignored in the tests run after it.
    void TearDown() override { Physics::ResetLayerCollisions(); }

    // Sets the position and the trigger flag before any frame runs, so the first step already sees
    // the final setup. The Recorder sits on the same object as the collider and writes to the
    // fixture's log. The returned pointer is the collider, from which tests reach the object.
    template <class C>
    C* Make(const std::string& name, const Vec3& pos, bool trigger, Transform* parent = nullptr) {
        GameObject* go = world.CreateGameObject(name, parent);
        go->transform()->SetPosition(pos);
        auto* c = go->AddComponent<C>();
        c->isTrigger = trigger;
        go->AddComponent<Recorder>()->log = &log;
        return c;
    }
    // Matches whole entries, so "zone>enter>body" and "body>enter>zone" are counted apart. That is
    // how the tests tell which side was called.
    int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(1 / 60.f);
    }

    World world;
    std::vector<std::string> log;
};
} // namespace

TEST_F(TriggerTest, EnterStayEveryStepExitOnBothObjects) {
    auto* zone = Make<SphereCollider>("zone", Vec3(0), true);
    zone->radius = 2;
    auto* body = Make<BoxCollider>("body", Vec3(10, 0, 0), false);
    auto* counter = world.CreateGameObject("clock")->AddComponent<StepCounter>();
    // The near face of the box is at 10 - 0.5 = 9.5, far beyond the radius of 2, so nothing may be
    // logged yet.
    Frames(3);
    EXPECT_TRUE(log.empty());

    body->transform()->SetPosition(Vec3(2.2f, 0, 0)); // the box face at 1.7 is inside the sphere
    Frames(2);
    EXPECT_EQ(Count("zone>enter>body"), 1);
    EXPECT_EQ(Count("body>enter>zone"), 1);
    // Taken together with the clearing of the log, so that steps and stay entries are counted over
    // the same frames and the enter is left out.
    int stepsAtEnter = counter->steps;
    log.clear();
    Frames(30);
    int steps = counter->steps - stepsAtEnter;
    // Guards the equalities below: with no steps run, they would hold as 0 == 0 and prove nothing.
    ASSERT_GT(steps, 10);
    EXPECT_EQ(Count("zone>stay>body"), steps);
    EXPECT_EQ(Count("body>stay>zone"), steps);

    log.clear();
    body->transform()->SetPosition(Vec3(2.6f, 0, 0)); // face at 2.1: outside
    Frames(3);
    EXPECT_EQ(Count("zone>exit>body"), 1);
    EXPECT_EQ(Count("body>exit>zone"), 1);
    // The step that finds the pair apart reports the exit in place of a stay, not after one.
    EXPECT_EQ(Count("zone>stay>body"), 0);
}

// Each way of leaving the world while inside a trigger: who is told, and when.
TEST_F(TriggerTest, LeavingTheWorldWhileInsideEndsTheContact) {
    enum Way { DestroyObject, Deactivate, DisableCollider, DestroyCollider };
    struct Case {
        Way way;
        bool bodyHearsExit; // the leaving object's own components
    };
    // Destroying or deactivating the object takes its Recorder out of play too, so the body's side
    // stays silent. Disabling or destroying just the collider leaves the Recorder active, and it
    // hears the exit.
    for (Case c : {Case{DestroyObject, false}, Case{Deactivate, false}, Case{DisableCollider, true},
                   Case{DestroyCollider, true}}) {
        SCOPED_TRACE(int(c.way));
        log.clear();
        auto* zone = Make<SphereCollider>("zone", Vec3(0), true);
        auto* body = Make<SphereCollider>("body", Vec3(0.5f, 0, 0), false);
        // Kept because the DestroyCollider case invalidates body while its object lives on and
        // must still be cleaned up below.
        GameObject* bodyObject = body->gameObject();
        Frames(3);
        ASSERT_EQ(Count("zone>enter>body"), 1);
        log.clear();
        switch (c.way) {
        case DestroyObject:
            world.Destroy(body->gameObject());
            break;
        case Deactivate:
            body->gameObject()->SetActive(false);
            break;
        case DisableCollider:
            body->SetEnabled(false);
            break;
        case DestroyCollider:
            world.Destroy(body);
            break;
        }
        Frames(3);
        EXPECT_EQ(Count("zone>exit>body"), 1);
        EXPECT_EQ(Count("body>exit>zone"), c.bodyHearsExit ? 1 : 0);
        // Destruction waits for the end of the frame, so a step may still see the body.
        auto exitAt = std::find(log.begin(), log.end(), "zone>exit>body");
        // Looks from the exit onwards only: a stay before it is allowed, one after it is not. If
        // there is no exit, the search starts at the end and passes, but the count above has
        // already failed.
        EXPECT_EQ(std::find(exitAt, log.end(), "zone>stay>body"), log.end());
        // Coming back counts as a new contact: the deactivated body has to produce a second enter
        // although it never moved.
        if (c.way == Deactivate) {
            log.clear();
            body->gameObject()->SetActive(true);
            Frames(2);
            EXPECT_EQ(Count("zone>enter>body"), 1);
            world.Destroy(body->gameObject());
        }
        world.Destroy(zone->gameObject());
        // In the first two cases the body's object has already been destroyed by this point, so
        // only the collider cases still have it to remove.
        if (c.way != DestroyObject && c.way != Deactivate) world.Destroy(bodyObject);
        // Lets the queued destruction happen, so that the next case starts without leftovers and
        // the final check finds no colliders.
        Frames(1);
    }
    EXPECT_EQ(PhysicsWorld::Current(), nullptr); // nothing physical left
}

TEST_F(TriggerTest, DestroyingTheTriggerDuringItsOwnCallbackIsSafe) {
    auto* zone = Make<SphereCollider>("zone", Vec3(0), true);
    zone->gameObject()->AddComponent<SelfDestroy>();
    // Both bodies overlap the zone from the first step, so two enters are due in the same step.
    // The checks add up a and b because either may come first.
    Make<SphereCollider>("a", Vec3(0.3f, 0, 0), false);
    Make<SphereCollider>("b", Vec3(-0.3f, 0, 0), false);
    Frames(3);
    // The first enter ended in the zone's own callback: that body hears the exit; the
    // second enter never happened, so neither did its exit.
    EXPECT_EQ(Count("a>exit>zone") + Count("b>exit>zone"), 1);
    // The zone hears its enter before the body does and is gone by the time the body's turn comes,
    // so neither body is told of an enter.
    EXPECT_EQ(Count("a>enter>zone") + Count("b>enter>zone"), 0);
    EXPECT_EQ(Count("zone>stay>a") + Count("zone>stay>b"), 0);
}

// Each side of the pair could act as the trigger, yet the pair must be handled once: two enters in
// total, one per object.
TEST_F(TriggerTest, TwoTriggersMeetOncePerStep) {
    Make<SphereCollider>("a", Vec3(0), true);
    Make<SphereCollider>("b", Vec3(0.5f, 0, 0), true);
    Frames(2);
    EXPECT_EQ(Count("a>enter>b"), 1);
    EXPECT_EQ(Count("b>enter>a"), 1);
}

// The spheres overlap, but a pair needs at least one trigger to be reported.
TEST_F(TriggerTest, NonTriggersDoNotMeetEachOther) {
    Make<SphereCollider>("a", Vec3(0), false);
    Make<SphereCollider>("b", Vec3(0.5f, 0, 0), false);
    Frames(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(TriggerTest, LayerMatrixFiltersPairsAndEndsThemWhenChanged) {
    const int SIGHT = 8;
    Physics::IgnoreLayerCollision(SIGHT, SIGHT);
    auto* a = Make<SphereCollider>("a", Vec3(0), true);
    auto* b = Make<SphereCollider>("b", Vec3(0.5f, 0, 0), true);
    Make<CapsuleCollider>("c", Vec3(0, 0, 0.5f), false);
    // Only a and b move to the ignored layer; c keeps the default layer 0. So a and b miss each
    // other while both still meet c.
    a->gameObject()->layer = b->gameObject()->layer = SIGHT;
    Frames(3);
    EXPECT_EQ(Count("a>enter>b"), 0);
    EXPECT_EQ(Count("a>enter>c"), 1);
    EXPECT_EQ(Count("b>enter>c"), 1);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(SIGHT, SIGHT));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(SIGHT, 0));

    // Nothing moves here: ignoring the layers of a running contact is enough to end it, with an
    // exit for the objects involved.
    Physics::IgnoreLayerCollision(SIGHT, 0);
    Frames(2);
    EXPECT_EQ(Count("a>exit>c"), 1);
    EXPECT_EQ(Count("c>exit>b"), 1);
}

TEST_F(TriggerTest, FieldChangesReshapeTheCollider) {
    auto* zone = Make<SphereCollider>("zone", Vec3(0), true);
    zone->radius = 1;
    Make<SphereCollider>("body", Vec3(3, 0, 0), false);
    // Nothing but the zone's size changes in this test. The body's near side lies somewhere
    // between 1.3 and 2.6 from the origin, so radius 1 misses, 2.6 reaches it and 2.6 * 0.5 = 1.3
    // misses again.
    Frames(2);
    EXPECT_EQ(Count("zone>enter>body"), 0);
    zone->radius = 2.6f;
    Frames(2);
    EXPECT_EQ(Count("zone>enter>body"), 1);
    zone->gameObject()->transform()->SetLocalScale(Vec3(0.5f)); // radius 1.3 now
    Frames(2);
    EXPECT_EQ(Count("zone>exit>body"), 1);
}

TEST_F(TriggerTest, ChildColliderFollowsItsMovingParent) {
    GameObject* parent = world.CreateGameObject("parent");
    Make<SphereCollider>("zone", Vec3(0), true, parent->transform());
    Make<BoxCollider>("wall", Vec3(20, 0, 0), false);
    Frames(2);
    // Only the parent is written to. The zone's centre lands on the wall's near face, 20 - 0.5 =
    // 19.5, so contact depends on the collider picking up its parent's movement.
    parent->transform()->SetPosition(Vec3(19.5f, 0, 0));
    Frames(2);
    EXPECT_EQ(Count("zone>enter>wall"), 1);
}

TEST_F(TriggerTest, MeshGroundMeetsAFallingTrigger) {
    GameObject* ground = world.CreateGameObject("ground");
    // The ground has no Recorder, so just the drop's side of the contact can be checked.
    ground->AddComponent<MeshCollider>()->SetPlane(50, 50);
    auto* drop = Make<SphereCollider>("drop", Vec3(3, 2, 3), true);
    Frames(2);
    EXPECT_EQ(Count("drop>enter>ground"), 0);
    // The drop is placed by hand at 0.4 above the plane; no simulated fall is involved.
    drop->transform()->SetPosition(Vec3(3, 0.4f, 3));
    Frames(2);
    EXPECT_EQ(Count("drop>enter>ground"), 1);
}

namespace {
// Deactivates another object when its own object is entered.
struct Deactivator : Component {
    DINO_COMPONENT(Deactivator, Component)
    GameObject* victim = nullptr;
    void OnTriggerEnter(Collider&) override {
        if (victim) victim->SetActive(false);
    }
};
} // namespace

// A callback that deactivates an object whose enter of this same step is still to come:
// that object hears neither the enter nor an exit.
TEST_F(TriggerTest, NoExitWithoutEnterWhenACallbackDeactivatesMidStep) {
    auto* zone = Make<SphereCollider>("zone", Vec3(0), true);
    auto* a = Make<SphereCollider>("a", Vec3(0.3f, 0, 0), false);
    auto* b = Make<SphereCollider>("b", Vec3(-0.3f, 0, 0), false);
    // Whichever body is entered first switches the other one off.
    a->gameObject()->AddComponent<Deactivator>()->victim = b->gameObject();
    // The wiring goes both ways because the order of the two enters is not fixed.
    b->gameObject()->AddComponent<Deactivator>()->victim = a->gameObject();
    Frames(3);
    int entered = Count("zone>enter>a") + Count("zone>enter>b");
    EXPECT_EQ(entered, 1);
    // The body entered first is still inside, and the other never had an enter to match, so no
    // exit is due on either side.
    EXPECT_EQ(Count("zone>exit>a") + Count("zone>exit>b"), 0);
    EXPECT_EQ(Count("a>exit>zone") + Count("b>exit>zone"), 0);
    // Exactly one of the two was switched off. Equal flags would mean that both callbacks ran or
    // neither did.
    EXPECT_NE(a->gameObject()->activeSelf(), b->gameObject()->activeSelf());
    (void)zone;
}

namespace {
// Inherits the logging, so any call that reached it would leave an entry. Skipping goes by this
// type and does not spread to its base Recorder.
struct Quiet : Recorder {
    DINO_COMPONENT(Quiet, Recorder)
};
} // namespace

TEST_F(TriggerTest, TypesDeclaredSilentAreNotCalled) {
    Physics::SkipTriggerCallsFor(typeid(Quiet));
    Make<SphereCollider>("zone", Vec3(0), true);
    auto* body = Make<SphereCollider>("body", Vec3(0.5f, 0, 0), false);
    // A log of its own is needed: both recorders sit on the same object and would write identical
    // entries.
    std::vector<std::string> quietLog;
    body->gameObject()->AddComponent<Quiet>()->log = &quietLog;
    Frames(3);
    EXPECT_TRUE(quietLog.empty());
    EXPECT_EQ(Count("body>enter>zone"), 1); // the Recorder beside it still hears
}

// Box against box and capsule against box go through the general (library) test.
TEST_F(TriggerTest, BoxTriggersMeetBoxesAndCapsules) {
    auto* zone = Make<BoxCollider>("zone", Vec3(0), true);
    zone->size = Vec3(2);
    zone->transform()->SetEulerAngles(Vec3(0, 45, 0));                   // corners 1.41 out along x
    auto* box = Make<BoxCollider>("box", Vec3(2.0f, 0, 0), false);       // face at 1.5: apart
    auto* pill = Make<CapsuleCollider>("pill", Vec3(0, 0, 2.2f), false); // side at 1.7: apart
    Frames(2);
    EXPECT_TRUE(log.empty());
    // Unrotated, the zone would reach only 1 along x, so the contact at 1.3 also proves that the
    // rotation is taken into account.
    box->transform()->SetPosition(Vec3(1.8f, 0, 0));  // face at 1.3: inside the corner
    pill->transform()->SetPosition(Vec3(0, 0, 1.8f)); // side at 1.3
    Frames(2);
    EXPECT_EQ(Count("zone>enter>box"), 1);
    EXPECT_EQ(Count("zone>enter>pill"), 1);
}

// The collision world still goes with the last collider when that one missed its disable step.
TEST_F(TriggerTest, AColliderThatMissedItsDisableStepLeavesNoCollisionWorldBehind) {
    auto* forgetful = Make<ForgetfulSphere>("forgetful", Vec3(0), true);
    Frames(1);
    ASSERT_NE(PhysicsWorld::Current(), nullptr);
    world.Destroy(forgetful->gameObject());
    // The object goes at the end of the first frame, so the check below comes after its removal
    // has run its course.
    Frames(2);
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    // A new one starts a new collision world, which works.
    auto* zone = Make<SphereCollider>("zone", Vec3(0), true);
    Make<SphereCollider>("body", Vec3(0.5f, 0, 0), false);
    Frames(2);
    EXPECT_EQ(Count("zone>enter>body"), 1);
    // Two colliders, not three: the forgetful one was not carried over into the new collision
    // world.
    EXPECT_EQ(PhysicsWorld::Current()->colliderCount(), 2);
    world.Destroy(zone->gameObject());
}
