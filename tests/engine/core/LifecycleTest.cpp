/*
 * Drives a World through frames of chosen length and checks which component steps run, in what
 * order and how often, when destroyed objects really go, and how transforms combine under parents.
 * A probe component appends its id and the step's name to one global list for every step it
 * overrides, and the tests search that list or compare it whole. The fixture supplies a new World
 * and an empty list per test. Several tests clear the list again partway, after a frame that only
 * settles the setup, so that what they count comes from the frames that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
// A global, because probes belong to the World and have no way back to the fixture. It outlives a
// single test, so SetUp has to empty it.
std::vector<std::string> g_calls;

struct Probe : Component {
    DINO_COMPONENT(Probe, Component)
    std::string id;
    // The id prefixes the recorded calls, so many probes can share the list: the probe with id 17
    // writes "17.Update".
    explicit Probe(std::string i = "p") : id(std::move(i)) {}
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    World world;
};
} // namespace

TEST_F(LifecycleTest, FrameOrderRunsCreationThenStepsInOrder) {
    GameObject* go = world.CreateGameObject("a");
    go->AddComponent<Probe>("a");
    world.Frame(0.02f);
    // The frame lasts exactly one physics step of 0.02, which is why FixedUpdate appears once. A
    // shorter first frame would leave it out of the list, and a longer one could repeat it.
    std::vector<std::string> expected{"a.Awake",       "a.OnEnable", "a.Start",
                                      "a.FixedUpdate", "a.Update",   "a.LateUpdate"};
    EXPECT_EQ(g_calls, expected);
}

// Time left over from a frame counts towards the next. With steps of 0.02, the first 0.01 is too
// short, the second completes one step, and 0.05 more gives two steps with 0.01 left over.
TEST_F(LifecycleTest, PhysicsStepsFollowGameTime) {
    GameObject* go = world.CreateGameObject("a");
    go->AddComponent<Probe>("a");
    auto fixedCount = [] { return std::count(g_calls.begin(), g_calls.end(), "a.FixedUpdate"); };
    world.Frame(0.01f);
    EXPECT_EQ(fixedCount(), 0);
    world.Frame(0.01f);
    EXPECT_EQ(fixedCount(), 1);
    world.Frame(0.05f); // 0.07 in all: three steps so far
    EXPECT_EQ(fixedCount(), 3);
    // At scale zero no game time passes, so half a second, otherwise worth 25 steps, adds none.
    Time::SetTimeScale(0);
    world.Frame(0.5f);
    EXPECT_EQ(fixedCount(), 3);
}

TEST_F(LifecycleTest, InactiveObjectWakesAtFirstActivation) {
    world.BeginBatch();
    GameObject* go = world.CreateGameObject("a");
    // The object is switched off before the probe is added and before the batch ends, so the probe
    // has had no active moment in which to wake.
    go->SetActive(false);
    go->AddComponent<Probe>("a");
    world.EndBatch();
    world.Frame(0.016f);
    EXPECT_TRUE(g_calls.empty());
    go->SetActive(true);
    // No frame runs between the activation and this check, so both calls must come from inside
    // SetActive itself, Awake first.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    go->SetActive(false);
    EXPECT_EQ(g_calls.back(), "a.OnDisable");
}

// An object's own flag and its effective state are separate. Switching the parent off leaves the
// child's activeSelf true, and that is why the child comes back by itself when the parent returns.
TEST_F(LifecycleTest, ChildrenFollowTheParentsActiveState) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent->transform());
    child->AddComponent<Probe>("c");
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(g_calls.back(), "c.OnDisable");
    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_EQ(g_calls.back(), "c.OnEnable");
}

TEST_F(LifecycleTest, DisabledBehaviourIsNotUpdated) {
    GameObject* go = world.CreateGameObject("a");
    Probe* p = go->AddComponent<Probe>("a");
    p->SetEnabled(false);
    world.Frame(0.016f);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a.Update"), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a.Start"), 0);
    // Start was put off, not lost: it comes in the first frame that finds the probe enabled,
    // together with that frame's Update, and only once.
    p->SetEnabled(true);
    world.Frame(0.016f);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a.Start"), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a.Update"), 1);
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent->transform());
    child->AddComponent<Probe>("c");
    Ref<GameObject> childRef(child);
    world.Frame(0.016f);
    // Drops the calls of the first frame, so the Update found below can only come from the frame
    // that carries out the destruction.
    g_calls.clear();
    world.Destroy(parent);
    EXPECT_TRUE(childRef); // still there until the end of the frame
    world.Frame(0.016f);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(world.ObjectCount(), 0u);
    // The frame still ran for it, then its destroy steps.
    auto destroyAt = std::find(g_calls.begin(), g_calls.end(), "c.OnDestroy");
    auto updateAt = std::find(g_calls.begin(), g_calls.end(), "c.Update");
    ASSERT_NE(destroyAt, g_calls.end());
    // If Update had not run, updateAt would be the end of the list and this would fail too, so no
    // separate check for it is needed.
    EXPECT_LT(updateAt, destroyAt);
}

TEST_F(LifecycleTest, ImmediateAndDelayedDestruction) {
    GameObject* a = world.CreateGameObject("a");
    Ref<GameObject> ra(a);
    world.DestroyImmediate(a);
    EXPECT_FALSE(ra);

    GameObject* b = world.CreateGameObject("b");
    Ref<GameObject> rb(b);
    world.Destroy(b, 0.5f);
    for (int i = 0; i < 20; ++i)
        world.Frame(0.02f); // 0.4 s
    EXPECT_TRUE(rb);
    // Brings the total to 0.6 s, past the delay of 0.5 s.
    for (int i = 0; i < 10; ++i)
        world.Frame(0.02f);
    EXPECT_FALSE(rb);
    if (GameObject* gone = rb.get()) world.Destroy(gone); // through the ref: nothing left to destroy
}

// Removals leave holes that are closed up in batches: across many of them, every survivor
// still steps once per frame and no destroyed component steps again.
TEST_F(LifecycleTest, ManyDestructionsKeepEverySurvivorSteppingOnce) {
    constexpr int N = 400;
    std::vector<Probe*> probes;
    for (int i = 0; i < N; ++i)
        probes.push_back(world.CreateGameObject("o")->AddComponent<Probe>(std::to_string(i)));
    world.Frame(0.02f);
    std::vector<bool> alive(N, true);
    for (int round = 0; round < 12; ++round) {
        // Every round destroys a scattered batch: whole objects and lone components.
        for (int i = round; i < N; i += 13)
            if (alive[size_t(i)] && (i * 7 + round) % 3 != 0) {
                alive[size_t(i)] = false;
                if (i % 2)
                    world.Destroy(probes[size_t(i)]->gameObject());
                else
                    world.Destroy(probes[size_t(i)]);
            }
        // Carries out the deferred destructions. The doomed probes may still step in this frame,
        // so the list is cleared and the next frame is the one measured.
        world.Frame(0.02f);
        g_calls.clear();
        world.Frame(0.02f);
        for (int i = 0; i < N; ++i) {
            long updates = std::count(g_calls.begin(), g_calls.end(), std::to_string(i) + ".Update");
            ASSERT_EQ(updates, alive[size_t(i)] ? 1 : 0) << "probe " << i << " after round " << round;
        }
    }
}

namespace {
struct NoSteps : Component {
    DINO_COMPONENT(NoSteps, Component)
};
struct LateOnly : Component {
    DINO_COMPONENT(LateOnly, Component)
    int late = 0;
    void LateUpdate() override { ++late; }
};
struct LateInherited : LateOnly {};
// Update is protected here, so code outside the class cannot name it. The probe for declared steps
// has to treat that as unknown and keep the component listed, or its updates would silently stop.
struct HiddenUpdate : Component {
    DINO_COMPONENT(HiddenUpdate, Component)
    int updates = 0;

protected:
    void Update() override { ++updates; }
};
} // namespace

// Types list only the steps they (or a base between them and Component) declare; a step the
// detection cannot see stays listed.
TEST_F(LifecycleTest, ComponentsAreListedForTheStepsTheirTypeDeclares) {
    EXPECT_EQ(Component::StepCallsOf<NoSteps>(), 0);
    EXPECT_EQ(Component::StepCallsOf<LateOnly>(), Component::STEP_LATE);
    EXPECT_EQ(Component::StepCallsOf<LateInherited>(), Component::STEP_LATE);
    EXPECT_EQ(Component::StepCallsOf<Probe>(), Component::STEP_ALL);
    GameObject* go = world.CreateGameObject("steps");
    auto* late = go->AddComponent<LateInherited>();
    auto* hidden = go->AddComponent<HiddenUpdate>();
    world.Frame(0.02f);
    world.Frame(0.02f);
    EXPECT_EQ(late->late, 2);
    EXPECT_EQ(hidden->updates, 2);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject* go = world.CreateGameObject("a");
    Probe* p = go->AddComponent<Probe>("a");
    world.Destroy(p);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr); // hidden from lookups at once
    world.Frame(0.016f);
    EXPECT_TRUE(Ref<GameObject>(go));
    EXPECT_EQ(g_calls.back(), "a.OnDestroy");
}

// The parent stands at x 10, turned 90 degrees about y, so the child's local +z points along world
// +x and it lands at x 11. Once detached with its pose kept, its local position has to become that
// same 11.
TEST_F(LifecycleTest, TransformsComposeAndReparentKeepsWorldPose) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent->transform());
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    child->transform()->SetLocalPosition({0, 0, 1});
    Vec3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 11, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    child->transform()->SetParent(nullptr);
    EXPECT_NEAR(child->transform()->position().x, 11, 1e-4);
    EXPECT_NEAR(child->transform()->localPosition().x, 11, 1e-4);
    Transform* t = child->transform();
    t->LookAt(t->position() + Vec3(0, 0, 5));
    EXPECT_NEAR(t->forward().z, 1, 1e-4);
    EXPECT_EQ(world.Find("parent"), parent);
}

// World poses are cached: every way an ancestor can change must reach a descendant read
// later, and the version watchers compare must move with it (and only then).
TEST_F(LifecycleTest, CachedWorldPosesFollowEveryChangeAboveThem) {
    Transform* root = world.CreateGameObject("root")->transform();
    Transform* mid = world.CreateGameObject("mid", root)->transform();
    Transform* leaf = world.CreateGameObject("leaf", mid)->transform();
    leaf->SetLocalPosition({0, 0, 1});
    EXPECT_NEAR(leaf->position().z, 1, 1e-5);
    const uint32_t still = leaf->version();
    EXPECT_EQ(leaf->version(), still); // reading changes nothing

    root->SetPosition({5, 0, 0}); // two levels up, after the leaf was read
    EXPECT_NEAR(leaf->position().x, 5, 1e-5);
    const uint32_t moved = leaf->version();
    EXPECT_NE(moved, still);

    mid->SetLocalScale({2, 2, 2});
    EXPECT_NEAR(leaf->position().z, 2, 1e-5);
    root->SetRotation(QuatFromEuler({0, 90, 0}));
    EXPECT_NEAR(leaf->position().x, 7, 1e-4); // +z turned to +x, scaled by two
    EXPECT_NE(leaf->version(), moved);

    // A new parent whose own cache has the same version number still counts as a change.
    Transform* other = world.CreateGameObject("other")->transform();
    other->SetPosition({0, 3, 0});
    // The versions must be equal for this case to mean anything, since a cache comparing only
    // numbers would then miss the new parent. The limit of 100 stops the loop if the number fails
    // to rise, and the assertion below confirms the match.
    for (int i = 0; i < 100 && other->version() < mid->version(); ++i)
        other->SetPosition(other->position()); // each read after a set bumps it once
    ASSERT_EQ(other->version(), mid->version());
    const Vec3 before = leaf->position();
    // Passing false keeps the local pose instead of the world pose, so the leaf moves up by the
    // new parent's height of 3.
    mid->SetParent(other, false);
    EXPECT_NEAR(leaf->position().y - before.y, 3, 1e-4);
}
