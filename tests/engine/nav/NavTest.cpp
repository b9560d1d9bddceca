/*
 * Bakes navigation meshes from small levels made of box colliders and checks path queries on them
 * and the agents that walk them. Level adds the colliders first and the surface last in one batch,
 * and the mesh is there when it returns, so tests query it at once and run frames mainly to let
 * agents move. The bake cache, the log capture and the detail focus are static and outlive a test,
 * so the fixture or the test itself resets them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace {
// A 40 x 40 floor (top at y = 0) with a 6 x 6 block at (10, 0, 0) that agents walk around.
class NavTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A mesh cached under the same key by an earlier test would be handed out again and upset
        // the bake counts.
        NavMesh::ClearCache();
        Debug::SetPrinting(false);
        Debug::ClearCapture();
    }
    void TearDown() override { Debug::SetPrinting(true); }

    // The position is the centre of the box: the ground at y = -0.5 with height 1 has its top at
    // 0. Obstacle boxes block paths instead of offering ground.
    GameObject* Box(GameObject* level, const char* name, const Vec3& pos, const Vec3& size, bool obstacle) {
        GameObject* go = world.CreateGameObject(name, level->transform());
        go->transform()->SetPosition(pos);
        go->AddComponent<BoxCollider>()->size = size;
        if (obstacle) go->AddComponent<NavMeshObstacle>();
        return go;
    }
    GameObject* Level(const std::string& key) {
        world.BeginBatch(); // as a template instantiation does: fields first, then creation
        GameObject* level = world.CreateGameObject("Level");
        Box(level, "Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), false);
        Box(level, "Block", Vec3(10, 1.5f, 0), Vec3(6, 3, 6), true);
        level->AddComponent<NavMeshSurface>()->key = key;
        world.EndBatch();
        return level;
    }
    NavMeshAgent* Agent(const Vec3& pos) {
        GameObject* go = world.CreateGameObject("Dino");
        // Set before the agent is added, because the agent is placed on the mesh where its object
        // stands at that moment.
        go->transform()->SetPosition(pos);
        auto* a = go->AddComponent<NavMeshAgent>();
        a->speed = 6;
        a->acceleration = 20;
        return a;
    }
    void RunSeconds(float s) {
        for (int i = 0; i < int(s * 60); ++i)
            world.Frame(1 / 60.f);
    }
    // Distance on the ground plane; height is left out because the mesh lies slightly off the
    // collider's surface.
    static float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

    World world;
};
} // namespace

// The cache goes by key: two levels with the same key share one mesh object, while the same
// geometry under another key is baked again.
TEST_F(NavTest, ASecondInstanceOfALevelBakesNothing) {
    int before = NavMesh::BakeCount();
    GameObject* a = Level("Maps/Map1");
    GameObject* b = Level("Maps/Map1");
    EXPECT_EQ(NavMesh::BakeCount(), before + 1);
    auto da = a->GetComponent<NavMeshSurface>()->data();
    ASSERT_TRUE(da);
    EXPECT_EQ(da, b->GetComponent<NavMeshSurface>()->data());
    EXPECT_GT(da->polygonCount(), 0);
    Level("Maps/Map2");
    EXPECT_EQ(NavMesh::BakeCount(), before + 2);
}

TEST_F(NavTest, SamplePositionWithinEachRadius) {
    Level("sample");
    NavMeshHit floor;
    ASSERT_TRUE(NavMesh::SamplePosition(Vec3(0), &floor, 1));
    const float y = floor.position.y; // the mesh sits a voxel or so above the collider
    struct Case {
        Vec3 point;
        float radius;
        bool found;
    };
    // The first two rows differ only in radius: 5 above the mesh is out of reach for 4.8 and
    // within 9.6. The point at x = 60 is 40 from the floor's edge at 20, too far for 25.
    const Case CASES[] = {
        {{0, y + 5, 0}, 4.8f, false},                            // five above the mesh
        {{0, y + 5, 0}, 9.6f, true},  {{10, 0, 0}, 3.f, false},  // the block's centre: the mesh is 3.5 away
        {{10, 0, 0}, 4.f, true},      {{60, 0, 0}, 25.f, false}, // far off the floor's edge
        {{-5, 0.2f, 3}, 0.5f, true},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " r=" << c.radius);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.point, &hit, c.radius), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (c.found) {
            EXPECT_LE(hit.distance, c.radius);
            EXPECT_NEAR(hit.position.y, y, 0.1f);
        }
    }
}

TEST_F(NavTest, PathsAroundIntoAndAwayFromTheBlock) {
    Level("paths");
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vec3(0, 0, 0), Vec3(18, 0, 0), &path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u); // around the block, not through it
    EXPECT_NEAR(Flat(path.corners.back(), Vec3(18, 0, 0)), 0, 0.1f);
    bool detour = false;
    // The block's sides are at z = -3 and 3, so a corner at 3.4 or more shows that the path goes
    // round with clearance.
    for (const Vec3& c : path.corners)
        detour |= std::fabs(c.z) >= 3.4f;
    EXPECT_TRUE(detour);

    // A goal inside the block still succeeds, but the path is partial and ends at a reachable
    // place beside the block, whose half width is 3.
    ASSERT_TRUE(NavMesh::CalculatePath(Vec3(0, 0, 0), Vec3(10, 0, 0), &path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    float gap = Flat(path.corners.back(), Vec3(10, 0, 0));
    EXPECT_GT(gap, 3.2f);
    EXPECT_LT(gap, 4.5f);

    // Here the goal is far off the floor: the call fails, and the corners left in path by the
    // previous query are cleared.
    EXPECT_FALSE(NavMesh::CalculatePath(Vec3(0, 0, 0), Vec3(80, 0, 80), &path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

// Far from the detail focus agents step in turns with a longer time step; they must get
// there all the same.
TEST_F(NavTest, AgentWalksAroundTheBlockToItsDestination) {
    for (float focusRadius : {0.f, 1.f}) {
        SCOPED_TRACE(focusRadius);
        // The focus is far from the level, so a radius of 1 leaves the agent outside it.
        NavMesh::SetDetailFocus(Vec3(-1000, 0, -1000), focusRadius);
        Level("walk");
        NavMeshAgent* a = Agent(Vec3(0, 0, 0));
        world.Frame(1 / 60.f);
        ASSERT_TRUE(a->isOnNavMesh());
        Vec3 goal(18, 0, 1);
        ASSERT_TRUE(a->SetDestination(goal));
        EXPECT_TRUE(a->hasPath());
        EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
        EXPECT_GT(a->remainingDistance(), 18.f); // the way round is longer than the straight line
        EXPECT_GE(a->pathCorners().size(), 3u);
        RunSeconds(1);
        Vec3 p = a->transform()->position();
        EXPECT_FALSE(p.x > 6.5f && p.x < 13.5f && std::fabs(p.z) < 3.5f); // never inside the block
        EXPECT_GT(glm::length(a->velocity()), 1.f);
        // A dot product above 0.7 means the agent faces within about 45 degrees of the way it
        // moves.
        EXPECT_GT(glm::dot(a->transform()->forward(), glm::normalize(a->velocity())), 0.7f);
        RunSeconds(6);
        EXPECT_LT(Flat(a->transform()->position(), goal), 0.3f);
        EXPECT_LT(a->remainingDistance(), 0.3f);
        world.Destroy(a->gameObject());
        world.Frame(1 / 60.f);
    }
    NavMesh::SetDetailFocus(Vec3(0), 0);
}

TEST_F(NavTest, AgentSentIntoTheBlockStopsAtItsEdge) {
    Level("partial");
    NavMeshAgent* a = Agent(Vec3(0, 0, 0));
    NavMeshPath planned;
    ASSERT_TRUE(a->CalculatePath(Vec3(10, 0, 0), &planned));
    EXPECT_EQ(planned.status, NavMeshPathStatus::PathPartial);
    // A path planned earlier can be handed over as it is; the destination then becomes its last
    // corner, not the point first asked for.
    ASSERT_TRUE(a->SetPath(planned));
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(Flat(a->destination(), planned.corners.back()), 0.01f);
    ASSERT_TRUE(a->SetDestination(Vec3(10, 0, 0)));
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
    RunSeconds(5);
    float gap = Flat(a->transform()->position(), Vec3(10, 0, 0));
    EXPECT_GT(gap, 3.2f);
    EXPECT_LT(gap, 4.5f);
}

TEST_F(NavTest, StoppingDistanceResetAndStop) {
    Level("stop");
    NavMeshAgent* a = Agent(Vec3(-15, 0, -15));
    a->stoppingDistance = 3;
    ASSERT_TRUE(a->SetDestination(Vec3(-15, 0, 5)));
    RunSeconds(6);
    // Starting 20 away, the agent should halt about 3 short; the range leaves room for braking.
    float gap = Flat(a->transform()->position(), Vec3(-15, 0, 5));
    EXPECT_GT(gap, 2.f);
    EXPECT_LT(gap, 3.5f);

    ASSERT_TRUE(a->SetDestination(Vec3(-15, 0, -15)));
    // Stopping keeps the path: the distance is still measured, and the agent sets off again
    // without a new SetDestination. ResetPath drops the path, and the distance reads 0.
    a->SetIsStopped(true);
    Vec3 held = a->transform()->position();
    EXPECT_NEAR(a->remainingDistance(), Flat(held, Vec3(-15, 0, -15)), 0.5f); // still measured
    RunSeconds(1);
    EXPECT_LT(Flat(a->transform()->position(), held), 0.5f);
    a->SetIsStopped(false);
    RunSeconds(1);
    EXPECT_GT(Flat(a->transform()->position(), held), 2.f);
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->remainingDistance(), 0);
}

TEST_F(NavTest, DisableWarpAndExternalMoves) {
    Level("warp");
    NavMeshAgent* a = Agent(Vec3(-10, 0, -10));
    ASSERT_TRUE(a->isOnNavMesh());
    a->SetEnabled(false);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination(Vec3(0)));
    a->transform()->SetPosition(Vec3(-5, 0, 12));
    RunSeconds(0.2f);
    EXPECT_EQ(a->transform()->position(), Vec3(-5, 0, 12)); // nobody moves a disabled agent
    // Enabling puts the agent back on the mesh at its object's present place, not where it was
    // when disabled.
    a->SetEnabled(true);
    ASSERT_TRUE(a->isOnNavMesh());
    RunSeconds(0.2f);
    EXPECT_LT(Flat(a->transform()->position(), Vec3(-5, 0, 12)), 0.1f);

    ASSERT_TRUE(a->SetDestination(Vec3(15, 0, 15)));
    // Warp drops the path, so the agent stays where it lands instead of heading for the old
    // destination.
    ASSERT_TRUE(a->Warp(Vec3(-15, 0, 0)));
    EXPECT_FALSE(a->hasPath());
    RunSeconds(0.5f);
    EXPECT_LT(Flat(a->transform()->position(), Vec3(-15, 0, 0)), 0.1f);

    // Moved by code (a tween, a spawn point): the agent carries on from there.
    ASSERT_TRUE(a->SetDestination(Vec3(-15, 0, 15)));
    a->transform()->SetPosition(Vec3(-15, 0, 10));
    // From z = 0 the goal is 15 away, and 2 seconds at speed 6 cover at most 12; an agent has to
    // go on from z = 10 to arrive in time.
    RunSeconds(2);
    EXPECT_LT(Flat(a->transform()->position(), Vec3(-15, 0, 15)), 0.3f);
}

TEST_F(NavTest, ALevelWithNothingToWalkOnKeepsAgentsStill) {
    struct Case {
        // Names the case and is also the text the log must contain.
        const char* what;
        bool wallOnly;
    };
    for (Case c : {Case{"no static colliders", false}, Case{"no walkable surface", true}}) {
        SCOPED_TRACE(c.what);
        Debug::ClearCapture();
        GameObject* level = world.CreateGameObject("Empty");
        if (c.wallOnly) {
            Box(level, "Wall", Vec3(0, 5, 0), Vec3(0.2f, 10, 10), false)
                ->transform()
                ->SetEulerAngles(Vec3(0, 0, 80));
        } else {
            // A trigger is not taken as ground, so this level offers nothing to bake.
            Box(level, "Zone", Vec3(0), Vec3(5), false)->GetComponent<BoxCollider>()->isTrigger = true;
        }
        level->AddComponent<NavMeshSurface>()->key = c.wallOnly ? "walls" : "nothing";
        EXPECT_TRUE(Debug::Contains(c.what)) << (Debug::Lines().empty() ? "" : Debug::Lines().back().text);
        EXPECT_GE(Debug::ErrorCount(), 1);
        NavMeshAgent* a = Agent(Vec3(1, 0, 1));
        EXPECT_FALSE(a->isOnNavMesh());
        EXPECT_FALSE(a->SetDestination(Vec3(3, 0, 3)));
        EXPECT_FALSE(NavMesh::SamplePosition(Vec3(0), nullptr, 10));
        RunSeconds(0.5f);
        EXPECT_EQ(a->transform()->position(), Vec3(1, 0, 1));
        world.Destroy(level);
        world.Destroy(a->gameObject());
        world.Frame(1 / 60.f);
    }
    EXPECT_EQ(NavWorld::Current(), nullptr);
}

// An agent enabled with no mesh waits, and joins within the Level call that brings one, before any
// frame runs.
TEST_F(NavTest, AgentsJoinAMeshThatArrivesLater) {
    NavMeshAgent* a = Agent(Vec3(-10, 0, -10));
    EXPECT_FALSE(a->isOnNavMesh());
    Level("late");
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination(Vec3(-10, 0, 0)));
    RunSeconds(3);
    EXPECT_LT(Flat(a->transform()->position(), Vec3(-10, 0, 0)), 0.3f);
}

// An agent enabled a little above the mesh lands on it; one too far above stays off the
// crowd, even when its object is moved later, until it is warped.
TEST_F(NavTest, AgentsArePlacedOnTheMeshWithinReach) {
    Level("reach");
    NavMeshAgent* near = Agent(Vec3(-10, 5, -10));
    EXPECT_TRUE(near->isOnNavMesh());
    EXPECT_NEAR(near->transform()->position().y, 0, 0.3f);
    NavMeshAgent* high = Agent(Vec3(-5, 12, -5));
    EXPECT_FALSE(high->isOnNavMesh());
    EXPECT_TRUE(Debug::Contains("not close enough"));
    // The object now stands within reach, but the refused agent is not tried again as frames pass;
    // here it takes the Warp below to put it on the mesh.
    high->transform()->SetPosition(Vec3(-5, 0, -5));
    RunSeconds(0.2f);
    EXPECT_FALSE(high->isOnNavMesh());
    EXPECT_EQ(high->transform()->position(), Vec3(-5, 0, -5));
    ASSERT_TRUE(high->Warp(Vec3(-5, 0, -5)));
    EXPECT_TRUE(high->isOnNavMesh());
    EXPECT_TRUE(high->SetDestination(Vec3(-10, 0, 0)));
}
