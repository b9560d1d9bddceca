/*
 * Checks that a Ref turns empty once its object is destroyed, and that an Event calls listeners in
 * the order they were added, leaving out those whose owner is gone. Objects are destroyed at once
 * here, so no frames are needed.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
struct Dummy : Component {
    DINO_COMPONENT(Dummy, Component)
};
} // namespace

TEST(RefTest, TestsAbsentAfterDestructionEvenWhenTheSlotIsReused) {
    World world;
    GameObject* a = world.CreateGameObject("a");
    Dummy* d = a->AddComponent<Dummy>();
    Ref<GameObject> ra(a);
    Ref<Dummy> rd(d);
    // Copied out now, because the object cannot be read after its destruction.
    int id = a->GetInstanceID();
    world.DestroyImmediate(a);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rd);
    GameObject* b = world.CreateGameObject("b"); // likely reuses a's slot
    EXPECT_FALSE(ra);
    EXPECT_NE(b->GetInstanceID(), id);
    Ref<Component> base = Ref<Dummy>(b->AddComponent<Dummy>());
    EXPECT_TRUE(base);
}

TEST(EventTest, ListenersRunInOrderAndDestroyedOwnersAreSkipped) {
    World world;
    GameObject* go = world.CreateGameObject("a");
    Dummy* owner = go->AddComponent<Dummy>();
    Event<int> ev;
    std::vector<std::string> calls;
    ev.AddListener([&](int v) { calls.push_back("first" + std::to_string(v)); });
    ev.AddListener(owner, [&](int v) { calls.push_back("bound" + std::to_string(v)); });
    ListenerId last = ev.AddListener([&](int v) { calls.push_back("last" + std::to_string(v)); });
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "bound1", "last1"}));
    // Only the owner goes; its listener is not removed by hand, so its absence below comes from
    // the event noticing the dead owner.
    world.DestroyImmediate(owner);
    ev.RemoveListener(last);
    calls.clear();
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first2"}));
}

TEST(EventTest, ListenerAddedDuringInvokeWaitsForTheNextCall) {
    Event<> ev;
    int inner = 0;
    ev.AddListener([&] { ev.AddListener([&] { ++inner; }); });
    ev.Invoke();
    EXPECT_EQ(inner, 0);
    ev.Invoke();
    EXPECT_EQ(inner, 1);
}
