// Fighters on a real navigation mesh: the agent helper's speed changes and rate-limited
// path requests, the snap onto the mesh, the joystick's steering and wandering.
#include "CombatFixture.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/combat/AgentController.h"
#include "game/widgets/UiJoystick.h"

namespace combattest {
namespace {

using Morvane::AgentController;

// Drives AgentController, the player's joystick and a wandering dinosaur over a real navigation
// mesh, a flat 200 by 200 ground built in SetUp. Walker creates a bare agent with its controller
// and stores the agent in a shared field that the next call overwrites, so the field always refers
// to the latest walker. The tests then issue speed changes or destinations, let time pass, and
// read the outcome from the NavMeshAgent, since that is where the requests end up.
class AgentTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // Baked once for the whole suite (the bake is cached by the ground's name).
        world->BeginBatch(); // every field set before the bake at creation
        engine::GameObject* ground = world->CreateGameObject("CombatTestGround");
        auto* mesh = ground->AddComponent<engine::MeshCollider>();
        mesh->primitive = "Plane";
        mesh->primitiveSize = {200, 1, 200};
        auto* surface = ground->AddComponent<engine::NavMeshSurface>();
        surface->cellSize = 0.5f;
        world->EndBatch();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // mesh.
        ASSERT_NE(engine::NavMesh::Active(), nullptr);
    }
    AgentController* Walker(engine::Vec3 at, float speed = 5) {
        engine::GameObject* go = world->CreateGameObject("Walker");
        go->transform()->SetPosition(at);
        agent = go->AddComponent<engine::NavMeshAgent>();
        // Set before the controller is added, because the controller takes the agent's speed as
        // its initial speed.
        agent->speed = speed;
        auto* c = go->AddComponent<AgentController>();
        // Gives the new components their start step, in which the controller snaps the walker onto
        // the mesh.
        Frames(1);
        return c;
    }
    engine::NavMeshAgent* agent = nullptr;
};

TEST_F(AgentTest, TemporarySpeedsRestoreWhatTheyFound) {
    AgentController* c = Walker({0, 0, 0});
    EXPECT_FLOAT_EQ(c->InitialSpeed(), 5);

    // The second argument tells whether InitialSpeed() changes along with the agent's speed, and
    // the third how many seconds the change lasts.
    c->SetSpeed(10, false, 2);
    Step(1.9f);
    EXPECT_FLOAT_EQ(agent->speed, 10);
    Step(0.2f);
    EXPECT_FLOAT_EQ(agent->speed, 5);
    EXPECT_FLOAT_EQ(c->InitialSpeed(), 5) << "untouched by a temporary change";

    c->SetSpeed(10, true, 1);
    EXPECT_FLOAT_EQ(c->InitialSpeed(), 10);
    Step(1.1f);
    EXPECT_FLOAT_EQ(agent->speed, 5);
    EXPECT_FLOAT_EQ(c->InitialSpeed(), 5);

    // Each change remembers the speed it found: the first found 5, the second 10. The second
    // expires after 1 s and puts back 10, then the first expires after 2 s and puts back 5.
    c->SetSpeed(10, false, 2);
    c->SetSpeed(20, false, 1);
    Step(1.1f);
    EXPECT_FLOAT_EQ(agent->speed, 10) << "the shorter change restores the speed it found";
    Step(1.f);
    EXPECT_FLOAT_EQ(agent->speed, 5) << "the last to expire wins";

    c->SetSpeed(8, true, 0);
    Step(3.f);
    EXPECT_FLOAT_EQ(agent->speed, 8) << "no duration: permanent";
    // Changed behind the controller's back, so that the 8 expected below can only come from GoTo
    // restoring the initial speed.
    agent->speed = 3;
    c->GoTo({5, 0, 5}, true, 0);
    EXPECT_FLOAT_EQ(agent->speed, 8) << "GoTo can restore the initial speed";
}

TEST_F(AgentTest, GoToWithACoolDownChangesTheDestinationOncePerPeriod) {
    struct Case {
        float coolDown;
        // 180 frames are 3 s, so a cool-down of 1 s lets through the requests at about 0, 1 and 2
        // s, which makes 3 changes. Without a cool-down nearly every frame changes the
        // destination.
        int minChanges, maxChanges;
    } cases[] = {{1.f, 3, 3}, {0.f, 170, 180}};
    for (const Case& c : cases) {
        AgentController* ctl = Walker({0, 0, 0});
        int changes = 0;
        engine::Vec3 last = agent->destination();
        for (int f = 0; f < 180; ++f) {
            // Consecutive requests differ by about 5 units, so an accepted one always shows up as
            // a change. The slow drift matters with the cool-down: requests 60 frames apart have
            // the same parity and would otherwise be identical, but the drift moves them 3 units
            // apart.
            ctl->GoTo({10.f + float(f % 2) * 5.f + float(f) * 0.05f, 0, 10}, false, c.coolDown);
            if (glm::length(agent->destination() - last) > 1e-3f) ++changes;
            last = agent->destination();
            Frames(1);
        }
        EXPECT_GE(changes, c.minChanges) << "cool-down " << c.coolDown;
        EXPECT_LE(changes, c.maxChanges) << "cool-down " << c.coolDown;
        engine::Destroy(ctl->gameObject());
        Frames(1);
    }
}

TEST_F(AgentTest, SnapsOntoTheMeshAtStartOrFallsBackToTheOrigin) {
    AgentController* above = Walker({10, 5, 10});
    EXPECT_NEAR(above->transform()->position().y, 0, 0.5f);
    EXPECT_NEAR(above->transform()->position().x, 10, 0.5f);
    AgentController* far = Walker({10, 60, 10});
    const engine::Vec3 fell = far->transform()->position();
    // Only x and z are compared with the origin, because the height depends on where the agent
    // stands on the mesh.
    EXPECT_NEAR(glm::length(engine::Vec2(fell.x, fell.z)), 0, 1e-3f)
        << "more than 38.4 from the mesh: the origin";
    EXPECT_NEAR(fell.y, 0, 0.5f) << "(where the agent stands on the mesh)";
    // The search radius ends at 25.6, which is 0.1 doubled eight times. The mesh is 30 units
    // below, out of reach, so the result is the origin.
    EXPECT_NEAR(glm::length(far->FindClosestNavPoint({0, 30, 0}, 0.1f)), 0, 1e-3f)
        << "25.6 is the last radius from 0.1";
    // Here the mesh is 20 units below and within reach. The nearest point is about (3, 0, 0),
    // whose length of 3 tells it apart from the origin returned on failure.
    EXPECT_GT(glm::length(far->FindClosestNavPoint({3, 20, 0}, 0.1f)), 1.f);
}

TEST_F(AgentTest, SetDestinationOffTheMeshUsesTheNearestPoint) {
    AgentController* c = Walker({0, 0, 0});
    c->SetDestination({20, 8, 20});
    // The path may still be under computation right after the call, so a pending one counts too.
    EXPECT_TRUE(agent->hasPath() || agent->pathPending());
    EXPECT_NEAR(agent->destination().x, 20, 0.5f);
    EXPECT_NEAR(agent->destination().z, 20, 0.5f);
    c->SetDestination({20, 80, 20});
    EXPECT_FALSE(agent->hasPath()) << "no mesh within 25.6 units: no path";
}

TEST_F(AgentTest, JoystickAimsThreeUnitsAheadAtTheAgentsSpeed) {
    Morvane::Player* p = SpawnPlayer({0, 0, 0});
    p->SetPlayerStats(800, 1, 25);
    auto* navAgent = p->gameObject()->GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(navAgent, nullptr);
    Frames(1);
    p->OnEnable(); // no look this time: activation stops before taking the agent
    EXPECT_EQ(p->agent(), nullptr);

    // The look makes activation complete.
    auto* game = MakePlayingGame();
    game->playerDino = world->CreateGameObject("Look");
    // Switching the object off and on runs the activation again, this time with a look to adopt.
    p->gameObject()->SetActive(false);
    p->gameObject()->SetActive(true);
    ASSERT_EQ(p->agent(), navAgent);
    EXPECT_TRUE(engine::Debug::Contains("probleme map")) << "no level: the dinosaur stands at the origin";
    // Sent again now that the player holds its agent, so that the speed reaches it.
    p->SetPlayerStats(800, 1, 25);
    EXPECT_FLOAT_EQ(navAgent->speed, 25);

    const engine::Vec3 start = p->transform()->position();
    // The vector is 2.5 long, yet the destination is 3 units ahead: the stick gives the direction,
    // not the distance.
    p->OnMoveJoystick({2.5f, 0}, Morvane::Player::JoystickAction::EXECUTING);
    EXPECT_NEAR(navAgent->destination().x, start.x + 3, 0.3f);
    EXPECT_NEAR(navAgent->destination().z, start.z, 0.3f);
    Step(0.5f);
    EXPECT_GT(p->transform()->position().x, start.x + 1) << "it runs toward the point";
}

TEST_F(AgentTest, TheJoysticksEventsSteerOnceActivated) {
    auto* joystick = world->CreateGameObject("Joystick")->AddComponent<Morvane::UiJoystick>();
    Morvane::Player* p = SpawnPlayer({0, 0, 0});
    auto* game = MakePlayingGame();
    game->playerDino = world->CreateGameObject("Look");
    p->gameObject()->SetActive(false);
    p->gameObject()->SetActive(true);
    EXPECT_EQ(game->playerDino->transform()->parent(), p->transform()) << "the look is adopted";
    p->gameObject()->SetActive(false);
    p->gameObject()->SetActive(true); // a second game: still one subscription
    EXPECT_EQ(joystick->onMove.ListenerCount(), 1u);

    auto* navAgent = p->gameObject()->GetComponent<engine::NavMeshAgent>();
    joystick->onMove.Invoke({0, -1}, Morvane::UiJoystick::e_Action::EXECUTING);
    EXPECT_NEAR(navAgent->destination().z, p->transform()->position().z - 3, 0.3f)
        << "down is toward the camera";
    EXPECT_TRUE(p->_animator->IsTriggerSet("run"));
    joystick->onMove.Invoke({0, 0}, Morvane::UiJoystick::e_Action::ENDED);
    EXPECT_TRUE(p->_animator->IsTriggerSet("iddle"));
    EXPECT_FALSE(p->_animator->IsTriggerSet("run"));
}

TEST_F(AgentTest, WanderingDinosaursPickPointsOfTheArena) {
    auto* raptor = SpawnDino<Morvane::EnemyDino>("Dinos/EnemyRaptor", {0, 0, 0});
    auto* navAgent = raptor->gameObject()->GetComponent<engine::NavMeshAgent>();
    Frames(2);
    ASSERT_TRUE(navAgent->hasPath() || navAgent->pathPending());
    const engine::Vec3 d = navAgent->destination();
    // The arena isn't centred on the origin: x runs from about -85 to 63 and z from about -80 to
    // 55, all of it on the ground built in SetUp.
    EXPECT_GE(d.x, -85.5f);
    EXPECT_LE(d.x, 63.5f);
    EXPECT_GE(d.z, -80.5f);
    EXPECT_LE(d.z, 55.5f);
    EXPECT_TRUE(raptor->animator()->IsInState("walk"));
}

} // namespace
} // namespace combattest
