#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// A level the way the level files describe one: ground, a blocking rock, a pickup volume,
// a dinosaur with an agent and a sight volume.
const char* LEVEL = R"({
  "name": "Arena",
  "components": [{"type": "NavMeshSurface", "key": "Maps/Test", "agentRadius": 0.5}],
  "children": [
    {"name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
    {"name": "Rock", "position": [5, 1, 0],
     "components": [{"type": "BoxCollider", "size": [4, 2, 4]}, {"type": "NavMeshObstacle"}]},
    {"name": "Pickup", "position": [-5, 0.5, 0],
     "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 1.5}]},
    {"name": "Dino", "position": [-8, 0, -8],
     "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 2, "center": [0, 1, 0]},
                    {"type": "NavMeshAgent", "speed": 5, "acceleration": 20, "stoppingDistance": 0}],
     "children": [{"name": "Sight", "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 6}]}]}
  ]
})";

class LevelTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsComponents();
        RegisterNavComponents();
        NavMesh::ClearCache();
        Debug::SetPrinting(false);
        Debug::ClearCapture();
        dir = fs::temp_directory_path() / ("dino_nav_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Maps");
        std::ofstream(dir / "Maps" / "Test.json") << LEVEL;
        Resources::SetRoots({dir});
        Resources::ClearCache();
    }
    void TearDown() override {
        Debug::SetPrinting(true);
        fs::remove_all(dir);
        Resources::ClearCache();
    }
    fs::path dir;
    World world;
};
} // namespace

TEST_F(LevelTemplateTest, ALevelFromItsFileIsWalkableBeforeItsFirstFrame) {
    int bakes = NavMesh::BakeCount();
    GameObject* level = InstantiateTemplate("Maps/Test");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Debug::ErrorCount(), 0) << (Debug::Lines().empty() ? "" : Debug::Lines().back().text);
    EXPECT_EQ(NavMesh::BakeCount(), bakes + 1);
    // The dinosaur and the pickup are not ground; the rock blocks.
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vec3(0, 0, -5), Vec3(5, 0, 0), &path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_TRUE(NavMesh::CalculatePath(Vec3(-8, 0, -8), Vec3(8, 0, 8), &path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);

    auto* agent = level->transform()->Find("Dino")->gameObject()->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FLOAT_EQ(agent->speed, 5);
    ASSERT_TRUE(agent->SetDestination(Vec3(-5, 0, 0)));
    for (int i = 0; i < 180; ++i)
        world.Frame(1 / 60.f);
    EXPECT_LT(glm::length(agent->transform()->position() - Vec3(-5, 0, 0)), 0.4f);
    // The dinosaur's capsule stands in the pickup volume now.
    auto names = Physics::OverlapSphere(Vec3(-5, 0.5f, 0), 0.1f);
    EXPECT_EQ(names.size(), 3u); // pickup, the capsule and the sight volume

    GameObject* second = InstantiateTemplate("Maps/Test");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(NavMesh::BakeCount(), bakes + 1); // same level: the cached mesh
}

// The level about to be played is baked while a menu shows: its copy wakes nothing, is gone
// after the frame, and the level itself then takes the mesh baked ahead instead of baking.
TEST_F(LevelTemplateTest, ALevelBakedAheadIsWalkableWithoutASecondBake) {
    const Template* t = Resources::LoadTemplate("Maps/Test");
    ASSERT_NE(t, nullptr);
    int bakes = NavMesh::BakeCount();
    size_t objects = world.ObjectCount();
    NavMesh::BakeAhead(*t, nullptr);
    EXPECT_EQ(NavMesh::BakeCount(), bakes + 1);
    EXPECT_EQ(NavMesh::Active(), nullptr) << "the copy's surface never registered";
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(-5, 0.5f, 0), 0.1f).empty()) << "nor did its colliders";
    world.Frame(1 / 60.f);
    EXPECT_EQ(world.ObjectCount(), objects);

    NavMesh::BakeAhead(*t, nullptr); // already under way: nothing more
    world.Frame(1 / 60.f);
    EXPECT_EQ(NavMesh::BakeCount(), bakes + 1);

    ASSERT_NE(InstantiateTemplate(*t), nullptr);
    EXPECT_EQ(NavMesh::BakeCount(), bakes + 1);
    EXPECT_EQ(Debug::ErrorCount(), 0) << (Debug::Lines().empty() ? "" : Debug::Lines().back().text);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vec3(-8, 0, -8), Vec3(8, 0, 8), &path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_TRUE(NavMesh::CalculatePath(Vec3(0, 0, -5), Vec3(5, 0, 0), &path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial) << "the rock still blocks";
}

// A bake started ahead and then forgotten (the level changed) is not used.
TEST_F(LevelTemplateTest, ClearingTheCacheDropsABakeStartedAhead) {
    const Template* t = Resources::LoadTemplate("Maps/Test");
    ASSERT_NE(t, nullptr);
    NavMesh::BakeAhead(*t, nullptr);
    NavMesh::ClearCache("Maps/Test");
    int bakes = NavMesh::BakeCount();
    ASSERT_NE(InstantiateTemplate(*t), nullptr);
    EXPECT_EQ(NavMesh::BakeCount(), bakes + 1);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition(Vec3(0, 0, 0), &hit, 1));
}
