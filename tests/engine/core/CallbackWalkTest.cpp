// Event listeners, tweens and timed sequences changed from inside their own callbacks:
// every survivor runs exactly once per walk, additions wait for the next walk, and what was
// removed or destroyed before its turn does not run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Test names from each case's name.
template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct Owner : Component {
    DINO_COMPONENT(Owner, Component)
};

// What the acting entry does, from its callback, to two victims: one that already ran in
// this walk and one still to come.
enum class Act { Add, Remove, RemoveAll, DestroyAtOnce, DestroyDeferred };

// The expected runs of entry `i` in the walk where entry `actor` acted on `victims`.
int ExpectedInActingWalk(Act act, size_t i, size_t actor, bool victim) {
    if (i <= actor) return 1;
    if (act == Act::RemoveAll) return 0;
    if (!victim) return 1;
    return act == Act::Add || act == Act::DestroyDeferred ? 1 : 0;
}
int ExpectedInNextWalk(Act act, bool victim, bool original) {
    if (!original) return 1; // added in the acting walk
    if (act == Act::RemoveAll) return 0;
    return victim && act != Act::Add ? 0 : 1;
}

constexpr size_t ENTRIES = 6, ACTOR = 2;
constexpr size_t VICTIMS[] = {1, 4};
bool IsVictim(size_t i) {
    return i == VICTIMS[0] || i == VICTIMS[1];
}

// One object per entry, each owning (or targeted by) that entry only.
struct Owners {
    World world;
    std::vector<Owner*> owners;
    Owners() {
        for (size_t i = 0; i < ENTRIES; ++i)
            owners.push_back(world.CreateGameObject("o" + std::to_string(i))->AddComponent<Owner>());
    }
    void DestroyVictims(Act act) {
        for (size_t v : VICTIMS) {
            if (act == Act::DestroyAtOnce) world.DestroyImmediate(owners[v]->gameObject());
            if (act == Act::DestroyDeferred) world.Destroy(owners[v]->gameObject());
        }
    }
};

// The acting entry's change, made once from whichever callback runs it first; `add`,
// `remove` and `clear` act on the walked list.
struct Action {
    Act act;
    Owners& o;
    std::function<void()> add;
    std::function<void(Object*)> remove;
    std::function<void()> clear;
    bool armed = false, acted = false;
    void operator()() {
        if (!armed) return;
        armed = false;
        acted = true;
        if (act == Act::Add)
            for (int k = 0; k < 40; ++k)
                add();
        if (act == Act::Remove)
            for (size_t v : VICTIMS)
                remove(o.owners[v]);
        if (act == Act::RemoveAll) clear();
        o.DestroyVictims(act);
    }
    // The acting frame and the next, each entry's `runs` counted per frame. The actor runs at
    // `actorInWalk` in its walk, and again next frame when `actorRepeats`.
    void CheckFrames(std::vector<int>& runs, size_t actorInWalk, bool actorRepeats, const char* what) {
        armed = true;
        o.world.Frame(0.02f);
        ASSERT_TRUE(acted);
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i], i < ENTRIES ? ExpectedInActingWalk(act, i, actorInWalk, IsVictim(i)) : 0)
                << what << " " << i << " in the acting frame";
        std::fill(runs.begin(), runs.end(), 0);
        o.world.Frame(0.02f);
        for (size_t i = 0; i < runs.size(); ++i) {
            int expected = ExpectedInNextWalk(act, IsVictim(i), i < ENTRIES);
            if (i == ACTOR && !actorRepeats) expected = 0;
            EXPECT_EQ(runs[i], expected) << what << " " << i << " in the next frame";
        }
    }
};

struct ActCase {
    const char* name;
    Act act;
};
constexpr ActCase EVENT_CASES[] = {
    {"AddsListeners", Act::Add},
    {"RemovesListeners", Act::Remove},
    {"RemovesAllListeners", Act::RemoveAll},
    {"DestroysOwnersAtOnce", Act::DestroyAtOnce},
    {"DestroysOwnersDeferred", Act::DestroyDeferred},
};

// --- Event: every listener bound to its own owner.

class EventWalkTest : public ::testing::TestWithParam<ActCase> {};

TEST_P(EventWalkTest, ListenerChangesDuringInvoke) {
    const Act act = GetParam().act;
    std::vector<int> runs;
    std::vector<ListenerId> ids;
    Owners o;
    Event<int> ev;
    bool armed = true;
    auto listen = [&](Object* owner, std::function<void()> extra) {
        size_t i = runs.size();
        runs.push_back(0);
        auto fn = [&runs, i, extra](int) {
            ++runs[i];
            if (extra) extra();
        };
        ids.push_back(owner ? ev.AddListener(owner, fn) : ev.AddListener(fn));
    };
    for (size_t i = 0; i < ENTRIES; ++i)
        listen(o.owners[i], i != ACTOR ? nullptr : std::function<void()>([&] {
                   if (!armed) return;
                   armed = false;
                   if (act == Act::Add)
                       for (int k = 0; k < 40; ++k)
                           listen(nullptr, nullptr);
                   if (act == Act::Remove)
                       for (size_t v : VICTIMS)
                           ev.RemoveListener(ids[v]);
                   if (act == Act::RemoveAll) ev.RemoveAllListeners();
                   o.DestroyVictims(act);
               }));
    ev.Invoke(1);
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], i < ENTRIES ? ExpectedInActingWalk(act, i, ACTOR, IsVictim(i)) : 0)
            << "listener " << i << " in the acting invoke";
    o.world.Frame(0.02f); // deferred destructions happen
    std::fill(runs.begin(), runs.end(), 0);
    ev.Invoke(2);
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], ExpectedInNextWalk(act, IsVictim(i), i < ENTRIES))
            << "listener " << i << " in the next invoke";
}
INSTANTIATE_TEST_SUITE_P(Walks, EventWalkTest, ::testing::ValuesIn(EVENT_CASES), CaseName<ActCase>);

// A listener may destroy the event it is called from (a button destroyed by its own click):
// the call returns, and no later listener runs.
TEST(EventWalkTest, ListenerThatDestroysItsEventEndsTheInvoke) {
    auto ev = std::make_unique<Event<>>();
    int after = 0;
    ev->AddListener([&] { ev.reset(); });
    ev->AddListener([&] { ++after; });
    ev->Invoke();
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(after, 0);
}

// A listener removed and added again in the same invoke runs as a new one: next time.
TEST(EventWalkTest, RemoveAllThenAddDuringInvoke) {
    Event<> ev;
    std::vector<std::string> calls;
    ev.AddListener([&] {
        calls.push_back("first");
        ev.RemoveAllListeners();
        ev.AddListener([&] { calls.push_back("fresh"); });
    });
    ev.AddListener([&] { calls.push_back("removed"); });
    ev.Invoke();
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "fresh"}));
    EXPECT_EQ(ev.ListenerCount(), 1u);
}

// --- Tweens: one long tween per target, counted by its update callback; the acting one acts
// from its update, its completion or its kill callback.

enum class From { Update, Complete, Kill };
struct TweenCase {
    const char* name;
    From from;
    Act act;
};

class TweenWalkTest : public ::testing::TestWithParam<TweenCase> {};

TEST_P(TweenWalkTest, CallbackChangesTheTweens) {
    const TweenCase& c = GetParam();
    std::vector<int> updates, kills;
    Owners o;
    TweenManager& tweens = o.world.tweens();
    auto start = [&](Object* target, float duration) -> Tween& {
        size_t i = updates.size();
        updates.push_back(0);
        kills.push_back(0);
        return tweens.Create(target, duration, nullptr, nullptr)
            .OnUpdate([&updates, i] { ++updates[i]; })
            .OnKill([&kills, i] { ++kills[i]; });
    };
    Action action{c.act, o, [&] { start(o.owners[0], 10.f); }, [&](Object* v) { tweens.Kill(v); },
                  [&] { tweens.Clear(); }};
    for (size_t i = 0; i < ENTRIES; ++i) {
        // The actor completes (and is killed) at its first tick unless it acts from updates.
        Tween& t = start(o.owners[i], i == ACTOR && c.from != From::Update ? 0.f : 10.f);
        if (i != ACTOR) continue;
        if (c.from == From::Update)
            t.OnUpdate([&updates, &action] {
                ++updates[ACTOR];
                action();
            });
        if (c.from == From::Complete) t.OnComplete([&action] { action(); });
        if (c.from == From::Kill)
            t.OnKill([&kills, &action] {
                ++kills[ACTOR];
                action();
            });
    }
    // Kill callbacks run after the walk: by then every original tween has had its update.
    action.CheckFrames(updates, c.from == From::Kill ? ENTRIES : ACTOR, c.from == From::Update, "tween");
    o.world.Frame(0.02f);
    for (size_t i = 0; i < kills.size(); ++i) {
        // Cleared tweens go without their kill callbacks.
        bool killed = (i == ACTOR && c.from != From::Update) ||
                      (IsVictim(i) && c.act != Act::Add && c.act != Act::RemoveAll);
        EXPECT_EQ(kills[i], killed ? 1 : 0) << "kill callbacks of tween " << i;
    }
}

constexpr TweenCase TWEEN_CASES[] = {
    {"UpdateStartsTweens", From::Update, Act::Add},
    {"UpdateKillsTweens", From::Update, Act::Remove},
    {"UpdateClearsTweens", From::Update, Act::RemoveAll},
    {"UpdateDestroysTargetsAtOnce", From::Update, Act::DestroyAtOnce},
    {"UpdateDestroysTargetsDeferred", From::Update, Act::DestroyDeferred},
    {"CompleteStartsTweens", From::Complete, Act::Add},
    {"CompleteKillsTweens", From::Complete, Act::Remove},
    {"CompleteDestroysTargetsAtOnce", From::Complete, Act::DestroyAtOnce},
    {"KillStartsTweens", From::Kill, Act::Add},
    {"KillKillsTweens", From::Kill, Act::Remove},
    {"KillClearsTweens", From::Kill, Act::RemoveAll},
    {"KillDestroysTargetsAtOnce", From::Kill, Act::DestroyAtOnce},
    {"KillDestroysTargetsDeferred", From::Kill, Act::DestroyDeferred},
};
INSTANTIATE_TEST_SUITE_P(Walks, TweenWalkTest, ::testing::ValuesIn(TWEEN_CASES), CaseName<TweenCase>);

// --- Timed sequences: one routine per owner, counted per frame; the acting entry is a
// routine step or a delayed action.

enum class Timed { Routine, Delayed };
struct TimedCase {
    const char* name;
    Timed actor;
    Act act;
};

class SchedulerWalkTest : public ::testing::TestWithParam<TimedCase> {};

TEST_P(SchedulerWalkTest, CallbackChangesTheTimers) {
    const TimedCase& c = GetParam();
    std::vector<int> runs;
    Owners o;
    Scheduler& scheduler = o.world.scheduler();
    auto routine = [&](Object* owner) {
        size_t i = runs.size();
        runs.push_back(0);
        scheduler.StartRoutine(owner, [&runs, i] { return ++runs[i] > 0; });
    };
    Action action{c.act, o, [&] { routine(o.owners[0]); }, [&](Object* v) { scheduler.CancelAll(v); },
                  [&] { scheduler.Clear(); }};
    for (size_t i = 0; i < ENTRIES; ++i) {
        if (i != ACTOR) {
            routine(o.owners[i]);
            continue;
        }
        runs.push_back(0);
        if (c.actor == Timed::Routine)
            scheduler.StartRoutine(o.owners[i], [&runs, &action] {
                ++runs[ACTOR];
                action();
                return true;
            });
        else
            scheduler.Invoke(o.owners[i], 0.01f, [&runs, &action] {
                ++runs[ACTOR];
                action();
            });
    }
    action.CheckFrames(runs, ACTOR, c.actor == Timed::Routine, "timer");
}

constexpr TimedCase TIMED_CASES[] = {
    {"RoutineStartsRoutines", Timed::Routine, Act::Add},
    {"RoutineCancels", Timed::Routine, Act::Remove},
    {"RoutineClears", Timed::Routine, Act::RemoveAll},
    {"RoutineDestroysOwnersAtOnce", Timed::Routine, Act::DestroyAtOnce},
    {"RoutineDestroysOwnersDeferred", Timed::Routine, Act::DestroyDeferred},
    {"DelayedStartsRoutines", Timed::Delayed, Act::Add},
    {"DelayedCancels", Timed::Delayed, Act::Remove},
    {"DelayedClears", Timed::Delayed, Act::RemoveAll},
    {"DelayedDestroysOwnersAtOnce", Timed::Delayed, Act::DestroyAtOnce},
    {"DelayedDestroysOwnersDeferred", Timed::Delayed, Act::DestroyDeferred},
};
INSTANTIATE_TEST_SUITE_P(Walks, SchedulerWalkTest, ::testing::ValuesIn(TIMED_CASES), CaseName<TimedCase>);

namespace {
struct Rescheduler : Component {
    DINO_COMPONENT(Rescheduler, Component)
    int* ran = nullptr;
    void OnDestroy() override {
        Scheduler& s = gameObject()->world()->scheduler();
        for (int i = 0; i < 40; ++i)
            s.Invoke(this, 0.f, [r = ran] { ++*r; }); // dies with it: never runs
        s.CancelAll(this);
        Ref<Component> self(this);
        int* counter = ran;
        s.Invoke(nullptr, 0.f, [counter, self] { *counter += self ? 100 : 1; });
    }
};
} // namespace

// Delayed destructions, and timers that destroy at once, whose objects' destroy steps start
// and cancel timers while the timers are walked.
TEST(SchedulerWalkTest, DestructionsFromTimersWhoseDestroyStepsSchedule) {
    int ran = 0;
    World world;
    for (int i = 0; i < 20; ++i) {
        GameObject* go = world.CreateGameObject("doomed");
        go->AddComponent<Rescheduler>()->ran = &ran;
        const float delay = 0.02f * float(i % 3);
        if (i % 2) {
            world.Destroy(go, delay);
            continue;
        }
        Ref<GameObject> ref(go);
        world.scheduler().Invoke(nullptr, delay, [&world, ref] { world.DestroyImmediate(ref.get()); });
    }
    for (int i = 0; i < 10; ++i)
        world.Frame(0.02f);
    EXPECT_EQ(world.ObjectCount(), 0u);
    EXPECT_EQ(ran, 20); // only the unowned timers, each once, after their owners were gone
}

} // namespace
