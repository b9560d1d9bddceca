// A step that throws: the driver's safety net catches the exception and the game carries
// on, so every walk the step was in must have ended, leaving nothing that still counts it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

struct Stepper : Component {
    DINO_COMPONENT(Stepper, Component)
    std::function<void()> onUpdate, onDestroy;
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy();
    }
};

struct HookedSubsystem : Subsystem {
    std::function<void()> onPreFrame;
    void PreFrame() override { onPreFrame(); }
};

enum class Kind { Update, Subsystem, Timer, Routine, Tween, Listener, DestroyStep };

struct ThrowCase {
    const char* name;
    Kind kind;
    std::vector<int> nextRuns; // of each entry in the frame after the throw
};

constexpr int ENTRIES = 4, THROWER = 1;

class ThrowingStepTest : public ::testing::TestWithParam<ThrowCase> {
protected:
    ~ThrowingStepTest() override {
        for (auto& s : subsystems)
            world.RemoveSubsystem(s.get());
    }
    // Entry `i` of the case's kind: counts its runs, and the thrower throws on its first.
    std::function<void()> Step(int i) {
        return [this, i] {
            ++runs[size_t(i)];
            if (i == THROWER && !thrown) {
                thrown = true;
                throw std::runtime_error("a step failed");
            }
        };
    }
    void AddEntries(Kind kind) {
        GameObject* go = world.CreateGameObject("entries");
        for (int i = 0; i < ENTRIES; ++i) {
            auto step = Step(i);
            switch (kind) {
            case Kind::Update:
                world.CreateGameObject("u")->AddComponent<Stepper>()->onUpdate = step;
                break;
            case Kind::Subsystem:
                subsystems.push_back(std::make_unique<HookedSubsystem>());
                subsystems.back()->onPreFrame = step;
                world.AddSubsystem(subsystems.back().get());
                break;
            case Kind::Timer:
                world.scheduler().Invoke(go, 0.f, step);
                break;
            case Kind::Routine:
                world.scheduler().StartRoutine(go, [step] { return step(), true; });
                break;
            case Kind::Tween:
                world.tweens().Create(go, 1.f, nullptr, nullptr).SetLoops(-1).OnUpdate(step);
                break;
            case Kind::Listener:
                event->AddListener([step] { step(); });
                break;
            case Kind::DestroyStep:
                world.CreateGameObject("d", go->transform())->AddComponent<Stepper>()->onDestroy = step;
                break;
            }
        }
        if (kind == Kind::Listener)
            world.CreateGameObject("invoker")->AddComponent<Stepper>()->onUpdate = [this] {
                if (event) event->Invoke();
            };
        doomed = go;
    }
    World world;
    std::unique_ptr<Event<>> event = std::make_unique<Event<>>();
    std::vector<std::unique_ptr<HookedSubsystem>> subsystems;
    std::vector<int> runs = std::vector<int>(ENTRIES, 0);
    bool thrown = false;
    GameObject* doomed = nullptr;
};

TEST_P(ThrowingStepTest, TheWalksItWasInHaveEnded) {
    const ThrowCase& c = GetParam();
    world.Frame(0.02f);
    AddEntries(c.kind); // started, or due, in the next frame
    if (c.kind == Kind::DestroyStep) {
        Ref<GameObject> gone(doomed);
        EXPECT_THROW(world.DestroyImmediate(doomed), std::runtime_error);
        EXPECT_FALSE(gone) << "the destruction went on past the failing step";
        EXPECT_EQ(runs, std::vector<int>(ENTRIES, 1)) << "every destroy step ran";
    } else {
        EXPECT_THROW(world.Frame(0.02f), std::runtime_error);
    }
    ASSERT_TRUE(thrown);

    // Right after the throw, before anything else runs: an immediate destruction is immediate
    // again (not put off as one asked for by a destroy step), and a timer and a tween started
    // now have their turn in the next frame.
    Ref<GameObject> probe(world.CreateGameObject("probe"));
    world.DestroyImmediate(probe.get());
    EXPECT_FALSE(probe) << "destroyed at once";
    int timers = 0, tweenSteps = 0;
    GameObject* owner = world.CreateGameObject("owner");
    world.scheduler().Invoke(owner, 0.f, [&] { ++timers; });
    world.tweens().Create(owner, 1.f, nullptr, nullptr).OnUpdate([&] { ++tweenSteps; });
    // The event is no longer in the walk that threw: one of its listeners destroying it (in
    // the next frame's walk) touches nothing of that walk.
    event->AddListener([this] { event.reset(); });

    std::fill(runs.begin(), runs.end(), 0);
    world.Frame(0.02f);
    EXPECT_EQ(runs, c.nextRuns) << "the frame after the throw";
    EXPECT_EQ(timers, 1);
    EXPECT_EQ(tweenSteps, 1);
}

const ThrowCase THROW_CASES[] = {
    {"Update", Kind::Update, {1, 1, 1, 1}},     {"SubsystemHook", Kind::Subsystem, {1, 1, 1, 1}},
    {"Timer", Kind::Timer, {0, 0, 1, 1}}, // the thrower is spent; those after it run now
    {"Routine", Kind::Routine, {1, 1, 1, 1}},   {"TweenUpdate", Kind::Tween, {1, 1, 1, 1}},
    {"Listener", Kind::Listener, {1, 1, 1, 1}}, {"DestroyStep", Kind::DestroyStep, {0, 0, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Throws, ThrowingStepTest, ::testing::ValuesIn(THROW_CASES),
                         [](const ::testing::TestParamInfo<ThrowCase>& p) { return p.param.name; });

} // namespace
