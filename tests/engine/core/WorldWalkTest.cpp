// The world's walks (per-frame steps, activation, subsystem hooks) while a callback adds,
// removes or destroys what is being walked: every survivor runs exactly once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Test names from each case's name.
template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest needs these names to be unique within a suite and made of letters, digits or
    // underscores, so the name fields of the case tables must keep to that.
    return info.param.name;
}

enum class Step { Fixed, Update, Late };
// What the acting component does to its victims from inside its step.
enum class Act { Add, RemoveComponent, DestroyAtOnce, DestroyDeferred };

struct StepCounts {
    int fixed = 0, update = 0, late = 0;
    // Returns a reference so that the same call serves to count a step and to read it back.
    int& Of(Step s) { return s == Step::Fixed ? fixed : s == Step::Update ? update : late; }
};
// Kept outside the walkers because the counts of destroyed ones are still checked after the frame.
std::vector<StepCounts> g_steps; // by walker id

struct Walker : Component {
    DINO_COMPONENT(Walker, Component)
    size_t id = 0;
    std::function<void(Step)> onStep;
    void FixedUpdate() override { Ran(Step::Fixed); }
    void Update() override { Ran(Step::Update); }
    void LateUpdate() override { Ran(Step::Late); }
    // The count is finished before the callback runs, since the callback may add walkers and so
    // reallocate g_steps.
    void Ran(Step s) {
        ++g_steps[id].Of(s);
        if (onStep) onStep(s);
    }
};

// The id is the size before the new slot is appended, so with 12 slots present the new walker gets
// id 12 and slot 12. Creating walkers in order on an empty g_steps makes ids equal to positions in
// the test's own list.
Walker* AddWalker(World& world) {
    auto* w = world.CreateGameObject("w")->AddComponent<Walker>();
    w->id = g_steps.size();
    g_steps.emplace_back();
    return w;
}

struct WalkCase {
    const char* name;
    Step step;
    Act act;
    size_t count; // walkers before the action
    // Must be at least 2 and less than count - 3 when manyVictims is false, and even when it is
    // true, so that victims exist and the actor is not one of them.
    size_t actor;
    bool manyVictims; // every odd walker (200 of 400), else one before and one after the actor
};

class WorldWalkTest : public ::testing::TestWithParam<WalkCase> {
protected:
    // Ids are taken from the size of this global, so leftovers from an earlier case would shift
    // them away from the walker indices.
    void SetUp() override { g_steps.clear(); }
    World world;
};

// For 12 walkers and actor 6 this gives 4, which has already stepped when the actor acts, and 9,
// which has not. The many case gives 1, 3, 5 up to 399.
std::vector<size_t> VictimsOf(const WalkCase& c) {
    std::vector<size_t> v;
    if (!c.manyVictims) return {c.actor - 2, c.actor + 3};
    for (size_t i = 1; i < c.count; i += 2)
        v.push_back(i);
    return v;
}

// Runs three frames: one to start the walkers, one in which the actor changes the world from
// inside the chosen step, and one to see the settled result. The counts are zeroed before the
// second and the third, so each check covers a single frame.
TEST_P(WorldWalkTest, EverySurvivorStepsOncePerFrame) {
    const WalkCase& c = GetParam();
    std::vector<Walker*> walkers;
    for (size_t i = 0; i < c.count; ++i)
        walkers.push_back(AddWalker(world));
    const std::vector<size_t> victims = VictimsOf(c);
    std::vector<bool> isVictim(c.count, false);
    for (size_t v : victims)
        isVictim[v] = true;
    ASSERT_FALSE(isVictim[c.actor]);
    world.Frame(0.02f); // every walker started

    std::vector<Walker*> added;
    // Lets the actor act only once; in the third frame the victims' pointers may be dangling, and
    // a second round of additions would upset the counts.
    bool armed = true;
    walkers[c.actor]->onStep = [&](Step s) {
        if (s != c.step || !armed) return;
        armed = false;
        for (size_t v : victims) {
            if (c.act == Act::Add) break;
            Walker* w = walkers[v];
            if (c.act == Act::RemoveComponent) world.DestroyImmediate(w);
            if (c.act == Act::DestroyAtOnce) world.DestroyImmediate(w->gameObject());
            if (c.act == Act::DestroyDeferred) world.Destroy(w->gameObject());
        }
        // Starting from 12 walkers, the additions take ids 12 to 311 while the walk that called
        // the actor is still under way.
        if (c.act == Act::Add)
            for (int i = 0; i < 300; ++i)
                added.push_back(AddWalker(world));
    };
    for (auto& s : g_steps)
        s = {};
    // A 0.02 s frame matches one physics step at 50 steps a second, so the Fixed cases can expect
    // exactly one call as well.
    world.Frame(0.02f);
    // Proves that the actor's step really ran; otherwise the counts below would say nothing about
    // changes during a walk.
    ASSERT_FALSE(armed);
    for (size_t i = 0; i < c.count; ++i) {
        int expected = 1;
        // Only a victim behind the actor that is removed at once misses its step. With actor 6,
        // walker 4 has already run and keeps 1, walker 9 gets 0, and a deferred victim still runs
        // because it lives until the frame ends.
        if (isVictim[i] && i > c.actor && c.act != Act::Add && c.act != Act::DestroyDeferred) expected = 0;
        EXPECT_EQ(g_steps[i].Of(c.step), expected) << "walker " << i << " in the acting frame";
    }
    for (size_t i = c.count; i < g_steps.size(); ++i)
        EXPECT_EQ(g_steps[i].Of(c.step), 0) << "walker " << i << " added in the acting frame";

    for (auto& s : g_steps)
        s = {};
    world.Frame(0.02f);
    for (size_t i = 0; i < g_steps.size(); ++i) {
        // Now all victims are gone, whether removed at once or deferred, and the walkers added
        // last frame take their first step. The i < c.count test comes first because isVictim has
        // no entries for added walkers.
        int expected = i < c.count && isVictim[i] && c.act != Act::Add ? 0 : 1;
        EXPECT_EQ(g_steps[i].Of(c.step), expected) << "walker " << i << " in the next frame";
    }
}

// The small cases put one victim on each side of actor 6; the large ones remove 200 of 400
// walkers, with 50 of them ahead of actor 100 and 150 behind it.
constexpr WalkCase WALK_CASES[] = {
    {"UpdateAdds", Step::Update, Act::Add, 12, 6, false},
    {"UpdateRemovesComponents", Step::Update, Act::RemoveComponent, 12, 6, false},
    {"UpdateDestroysAtOnce", Step::Update, Act::DestroyAtOnce, 12, 6, false},
    {"UpdateDestroysDeferred", Step::Update, Act::DestroyDeferred, 12, 6, false},
    {"UpdateDestroys200AtOnce", Step::Update, Act::DestroyAtOnce, 400, 100, true},
    {"UpdateRemoves200Components", Step::Update, Act::RemoveComponent, 400, 100, true},
    {"UpdateDestroys200Deferred", Step::Update, Act::DestroyDeferred, 400, 100, true},
    {"FixedAdds", Step::Fixed, Act::Add, 12, 6, false},
    {"FixedRemovesComponents", Step::Fixed, Act::RemoveComponent, 12, 6, false},
    {"FixedDestroysAtOnce", Step::Fixed, Act::DestroyAtOnce, 12, 6, false},
    {"FixedDestroysDeferred", Step::Fixed, Act::DestroyDeferred, 12, 6, false},
    {"FixedDestroys200AtOnce", Step::Fixed, Act::DestroyAtOnce, 400, 100, true},
    {"LateAdds", Step::Late, Act::Add, 12, 6, false},
    {"LateRemovesComponents", Step::Late, Act::RemoveComponent, 12, 6, false},
    {"LateDestroysAtOnce", Step::Late, Act::DestroyAtOnce, 12, 6, false},
    {"LateDestroysDeferred", Step::Late, Act::DestroyDeferred, 12, 6, false},
    {"LateDestroys200AtOnce", Step::Late, Act::DestroyAtOnce, 400, 100, true},
};
// Yields test names such as Walks/WorldWalkTest.EverySurvivorStepsOncePerFrame/UpdateAdds.
INSTANTIATE_TEST_SUITE_P(Walks, WorldWalkTest, ::testing::ValuesIn(WALK_CASES), CaseName<WalkCase>);

// --- Activation: a parent's children are activated one by one; a creation step changes them.

struct Wakes {
    int awake = 0, enable = 0;
};
std::vector<Wakes> g_wakes; // by sleeper id

struct Sleeper : Component {
    DINO_COMPONENT(Sleeper, Component)
    explicit Sleeper(size_t i) : id(i) {}
    // Set by the constructor rather than after AddComponent, so it is already valid if the
    // component wakes while being added.
    size_t id;
    std::function<void()> onAwake;
    void Awake() override {
        ++g_wakes[id].awake;
        // The callback is moved into a local because it may destroy this very component, and the
        // running lambda must outlive that. Nothing after the call may touch a member.
        if (auto fn = std::move(onAwake)) fn();
    }
    void OnEnable() override { ++g_wakes[id].enable; }
};

enum class Wake {
    AddChildren,        // twenty new children of the parent being activated
    AddComponent,       // a component more on its own object
    RemoveEarlierChild, // an already activated sibling destroyed at once
    ReparentEarlierChild,
    RemoveLaterChild, // a sibling not yet activated destroyed at once
    DeferLaterChild,  // a sibling not yet activated destroyed at the end of the frame
    RemoveEarlierComponent,
    DestroyOwnObject, // its own object destroyed at once from its creation step
    DestroyParent,
};

struct WakeCase {
    const char* name;
    Wake act;
};

class ActivationWalkTest : public ::testing::TestWithParam<WakeCase> {
protected:
    void SetUp() override { g_wakes.clear(); }
    // The slot is appended before the component exists, since Awake writes to it; the id is
    // therefore the new size minus one.
    Sleeper* AddSleeper(GameObject* go) {
        g_wakes.emplace_back();
        return go->AddComponent<Sleeper>(g_wakes.size() - 1);
    }
    World world;
};

// A parent activated at once with six children of three components each; the middle
// component of the third child acts from its creation step. Every component still alive
// afterwards woke exactly once, and every object left is active.
TEST_P(ActivationWalkTest, EverySurvivorWakesOnce) {
    const WakeCase& c = GetParam();
    GameObject* parent = world.CreateGameObject("parent");
    // Building under an inactive parent holds back all waking, so the SetActive(true) below starts
    // it in a single walk.
    parent->SetActive(false);
    AddSleeper(parent);
    std::vector<GameObject*> children;
    std::vector<std::vector<Sleeper*>> sleepers;
    for (int i = 0; i < 6; ++i) {
        children.push_back(world.CreateGameObject("c" + std::to_string(i), parent->transform()));
        // Braced lists are evaluated left to right, so ids follow component order. The parent's
        // sleeper has id 0 and child i has 3i + 1 to 3i + 3, which makes the acting one,
        // sleepers[2][1], id 8.
        sleepers.push_back(
            {AddSleeper(children.back()), AddSleeper(children.back()), AddSleeper(children.back())});
    }
    // Turns false once the parent is destroyed, whereas the raw pointer would dangle unnoticed.
    Ref<GameObject> parentRef(parent);
    sleepers[2][1]->onAwake = [&] {
        switch (c.act) {
        case Wake::AddChildren:
            for (int i = 0; i < 20; ++i)
                AddSleeper(world.CreateGameObject("late", parent->transform()));
            break;
        case Wake::AddComponent:
            AddSleeper(children[2]);
            break;
        case Wake::RemoveEarlierChild:
            world.DestroyImmediate(children[1]);
            break;
        case Wake::ReparentEarlierChild:
            // Child 0 leaves the list being walked while staying alive. The others move up one
            // place, so a plain index going from 2 to 3 over the live list would skip child 3.
            children[0]->transform()->SetParent(nullptr);
            break;
        case Wake::RemoveLaterChild:
            world.DestroyImmediate(children[4]);
            break;
        case Wake::DeferLaterChild:
            // Child 4 is still alive when the walk reaches it, so it has to wake like the rest and
            // disappears only in the frame run at the end.
            world.Destroy(children[4]);
            break;
        case Wake::RemoveEarlierComponent:
            // Shifts the acting object's own component list; the third component, sleepers[2][2],
            // must still wake.
            world.DestroyImmediate(sleepers[2][0]);
            break;
        case Wake::DestroyOwnObject:
            world.DestroyImmediate(children[2]);
            break;
        case Wake::DestroyParent:
            world.DestroyImmediate(parent);
            break;
        }
    };
    // Collected before the activation: who may be gone afterwards is only known by ref.
    std::vector<Ref<Sleeper>> all;
    // The parent takes index 0, so child i sits at index i + 1.
    std::vector<Ref<GameObject>> objects{parentRef};
    for (auto& row : sleepers)
        for (Sleeper* s : row)
            all.emplace_back(s);
    for (GameObject* go : children)
        objects.emplace_back(go);

    parent->SetActive(true);

    if (c.act == Wake::DestroyParent) {
        EXPECT_FALSE(parentRef);
        // Nothing was created outside the parent's tree, so destroying it must leave the world
        // empty.
        EXPECT_EQ(world.ObjectCount(), 0u);
    }
    for (const Ref<Sleeper>& s : all)
        if (s) {
            EXPECT_EQ(g_wakes[s->id].awake, 1) << s->gameObject()->name << " sleeper " << s->id;
            EXPECT_EQ(g_wakes[s->id].enable, 1) << s->gameObject()->name << " sleeper " << s->id;
        }
    // Covers destroyed and late sleepers too. A destroyed one may have woken or not, depending on
    // when it went, but not twice.
    for (size_t i = 0; i < g_wakes.size(); ++i) {
        EXPECT_LE(g_wakes[i].awake, 1) << "sleeper " << i;
        EXPECT_LE(g_wakes[i].enable, 1) << "sleeper " << i;
    }
    for (const Ref<GameObject>& go : objects)
        if (go) {
            EXPECT_TRUE(go->activeInHierarchy()) << go->name;
        }
    // Reaches the children and components added during the walk, which the refs collected earlier
    // do not include. The conditional yields a vector of its own, empty when the parent is gone.
    for (Transform* t : parentRef ? parent->transform()->children() : std::vector<Transform*>{}) {
        EXPECT_TRUE(t->gameObject()->activeInHierarchy()) << t->gameObject()->name;
        for (Sleeper* s : t->gameObject()->GetComponents<Sleeper>()) {
            EXPECT_EQ(g_wakes[s->id].awake, 1) << t->gameObject()->name << " sleeper " << s->id;
        }
    }
    world.Frame(0.02f);
    // Index 5 is child 4. It is gone if it was destroyed at once or with its parent, and the frame
    // just run completes the deferred case.
    EXPECT_EQ(bool(objects[5]), c.act != Wake::DeferLaterChild && c.act != Wake::RemoveLaterChild &&
                                    c.act != Wake::DestroyParent);
}

constexpr WakeCase WAKE_CASES[] = {
    {"AddsChildren", Wake::AddChildren},
    {"AddsAComponent", Wake::AddComponent},
    {"DestroysAnEarlierChildAtOnce", Wake::RemoveEarlierChild},
    {"ReparentsAnEarlierChild", Wake::ReparentEarlierChild},
    {"DestroysALaterChildAtOnce", Wake::RemoveLaterChild},
    {"DestroysALaterChildDeferred", Wake::DeferLaterChild},
    {"DestroysAnEarlierComponentAtOnce", Wake::RemoveEarlierComponent},
    {"DestroysItsOwnObjectAtOnce", Wake::DestroyOwnObject},
    {"DestroysTheParentAtOnce", Wake::DestroyParent},
};
INSTANTIATE_TEST_SUITE_P(Walks, ActivationWalkTest, ::testing::ValuesIn(WAKE_CASES), CaseName<WakeCase>);

namespace {
struct Destroyer : Component {
    DINO_COMPONENT(Destroyer, Component)
    GameObject* target = nullptr;
    void OnDestroy() override { gameObject()->world()->DestroyImmediate(target); }
};
} // namespace

// A destroy step that destroys its own object, or its parent, while the parent is being
// destroyed: the destruction already under way goes on, and nothing is destroyed twice.
TEST(DestroyWalkTest, DestroyStepsThatDestroyAgainAreHarmless) {
    World world;
    // There is no fixture here to clear the shared counts, and AddWalker takes its ids from their
    // size.
    g_steps.clear();
    GameObject* parent = world.CreateGameObject("parent");
    for (int i = 0; i < 4; ++i)
        AddWalker(world)->transform()->SetParent(parent->transform());
    // A copy, because the parent's own list changes as its children are destroyed.
    const std::vector<Transform*> kids = parent->transform()->children();
    kids[1]->gameObject()->AddComponent<Destroyer>()->target = parent;
    kids[2]->gameObject()->AddComponent<Destroyer>()->target = kids[2]->gameObject();
    // This one aims at a sibling that is being taken down by the same parent.
    kids[3]->gameObject()->AddComponent<Destroyer>()->target = kids[0]->gameObject();
    world.DestroyImmediate(parent);
    EXPECT_EQ(world.ObjectCount(), 0u);
    // One more frame shows that the emptied world can still be stepped after the nested
    // destruction.
    world.Frame(0.02f);
}

// --- Subsystem hooks: a hook adds or removes subsystems while they are walked.

enum class Hook { PreFrame, ComponentDestroyed };
enum class Change { Add, Remove };

struct SubsystemCase {
    const char* name;
    Hook hook;
    Change change;
};

struct CountingSubsystem : Subsystem {
    int preFrames = 0, destroyed = 0;
    std::function<void()> onHook;
    void PreFrame() override { Ran(preFrames); }
    void OnComponentDestroyed(Component*) override { Ran(destroyed); }
    void Ran(int& counter) {
        ++counter;
        std::function<void()> fn = std::move(onHook);
        onHook = nullptr; // a moved-from function need not be empty
        if (fn) fn();
    }
};

class SubsystemWalkTest : public ::testing::TestWithParam<SubsystemCase> {};

TEST_P(SubsystemWalkTest, EverySurvivorRunsOnceAndNewOnesWait) {
    const SubsystemCase& c = GetParam();
    World world;
    GameObject* go = world.CreateGameObject("doomed");
    std::vector<std::unique_ptr<CountingSubsystem>> subs;
    for (int i = 0; i < 6; ++i) {
        subs.push_back(std::make_unique<CountingSubsystem>());
        // The world receives a raw pointer while subs keeps ownership, so a subsystem's counters
        // stay readable after it is removed.
        world.AddSubsystem(subs.back().get());
    }
    // Acts from the third of six: subsystem 1 has had its call by then, and subsystem 4 has not.
    // Additions take indices 6 to 25; growing subs moves the owning pointers but not the
    // subsystems themselves.
    subs[2]->onHook = [&] {
        if (c.change == Change::Remove) {
            world.RemoveSubsystem(subs[1].get());
            world.RemoveSubsystem(subs[4].get());
            return;
        }
        for (int i = 0; i < 20; ++i) {
            subs.push_back(std::make_unique<CountingSubsystem>());
            world.AddSubsystem(subs.back().get());
        }
    };
    auto counter = [&](size_t i) -> int& {
        return c.hook == Hook::PreFrame ? subs[i]->preFrames : subs[i]->destroyed;
    };
    // Starts one walk of the chosen hook. Adding a component and destroying it at once triggers
    // the destroy hook without losing go, so the same call works for the second walk.
    auto runHook = [&] {
        if (c.hook == Hook::PreFrame)
            world.Frame(0.02f);
        else
            world.DestroyImmediate(go->AddComponent<Walker>()); // one hook call per subsystem
    };
    // The Walker made by runHook does not go through AddWalker and keeps id 0, so it needs this
    // one slot if it steps.
    g_steps.assign(1, {});
    runHook();
    for (size_t i = 0; i < subs.size(); ++i) {
        int expected = i < 6 ? 1 : 0;
        // Subsystem 1 was removed as well, but only after its call, so it still counts 1 in this
        // walk.
        if (c.change == Change::Remove && i == 4) expected = 0;
        EXPECT_EQ(counter(i), expected) << "subsystem " << i << " in the changing walk";
        counter(i) = 0;
    }
    runHook();
    for (size_t i = 0; i < subs.size(); ++i) {
        // Both removed subsystems now stay silent, and the twenty added during the previous walk
        // get their first call.
        int expected = c.change == Change::Remove && (i == 1 || i == 4) ? 0 : 1;
        EXPECT_EQ(counter(i), expected) << "subsystem " << i << " in the next walk";
    }
    // Subs is declared after world and so destroyed before it; unregistering first leaves the
    // world no pointers to freed subsystems. In the Remove cases this repeats the removal of 1 and
    // 4.
    for (auto& s : subs)
        world.RemoveSubsystem(s.get());
}

constexpr SubsystemCase SUBSYSTEM_CASES[] = {
    {"PreFrameAdds", Hook::PreFrame, Change::Add},
    {"PreFrameRemoves", Hook::PreFrame, Change::Remove},
    {"ComponentDestroyedAdds", Hook::ComponentDestroyed, Change::Add},
    {"ComponentDestroyedRemoves", Hook::ComponentDestroyed, Change::Remove},
};
INSTANTIATE_TEST_SUITE_P(Walks, SubsystemWalkTest, ::testing::ValuesIn(SUBSYSTEM_CASES),
                         CaseName<SubsystemCase>);

} // namespace
