// A bake covers the level's walkable ground and a margin: geometry far beyond it is cut away,
// and a ground wider than the cell budget is refused before Recast allocates anything.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSoup.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {
constexpr float INF = std::numeric_limits<float>::infinity();

class NavBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        NavMesh::ClearCache();
        Debug::SetPrinting(false);
        Debug::ClearCapture();
    }
    void TearDown() override {
        NavMesh::ClearCache();
        Debug::SetPrinting(true);
    }

    GameObject* Box(GameObject* level, const Vec3& pos, const Vec3& size, bool obstacle) {
        GameObject* go = world.CreateGameObject("Box", level->transform());
        go->transform()->SetPosition(pos);
        go->AddComponent<BoxCollider>()->size = size;
        if (obstacle) go->AddComponent<NavMeshObstacle>();
        return go;
    }
    // A 40 x 40 floor with a rock that paths go around.
    GameObject* Level() {
        GameObject* level = world.CreateGameObject("Level");
        Box(level, Vec3(0, -0.5f, 0), Vec3(40, 1, 40), false);
        Box(level, Vec3(10, 1.5f, 0), Vec3(6, 3, 6), true);
        return level;
    }
    static std::string TileBytes(const NavMeshData& d) {
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(d.mesh())->getTile(0);
        return {reinterpret_cast<const char*>(tile->data), size_t(tile->dataSize)};
    }
    static uint64_t InputHash(GameObject* level) {
        NavSoup soup;
        CollectNavGeometry(level, soup);
        return HashNavInputs(soup, {});
    }
    std::string Errors() const {
        std::string out;
        for (const LogLine& l : Debug::Lines())
            if (l.level == LogLevel::Error) out += l.text + "\n";
        return out;
    }

    World world;
};
} // namespace

// An obstacle placed or stretched far off (a digit typed too many in a template) changes
// nothing: the mesh is the very mesh of the level without it, and so is the hash the
// shipped file is looked up by.
TEST_F(NavBoundsTest, GeometryFarFromTheGroundIsCutAway) {
    GameObject* plain = Level();
    auto reference = NavMesh::Bake(plain, "");
    ASSERT_TRUE(reference);
    const std::string referenceTile = TileBytes(*reference);
    const uint64_t referenceHash = InputHash(plain);

    struct Case {
        const char* what;
        Vec3 position, size;
    };
    const Case CASES[] = {
        {"a rock 10 km east", Vec3(10093, 1, 0), Vec3(2)},
        {"a rock 10 km west, before the grid's origin", Vec3(-10093, 1, 0), Vec3(2)},
        {"a rock 10 km north", Vec3(0, 1, 10093), Vec3(2)},
        {"a rock far below the floor", Vec3(0, -5000, 0), Vec3(2)},
        {"a rock far above it", Vec3(5, 5000, 5), Vec3(2)},
        {"a rock at infinity", Vec3(INF, 1, 0), Vec3(2)},
        {"a wall stretched over 16 km beside the floor", Vec3(0, 1, 30), Vec3(16000, 2, 2)},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        Debug::ClearCapture();
        GameObject* level = Level();
        Box(level, c.position, c.size, true);
        auto data = NavMesh::Bake(level, "");
        ASSERT_TRUE(data) << Errors();
        EXPECT_TRUE(TileBytes(*data) == referenceTile) << "the mesh changed";
        EXPECT_EQ(InputHash(level), referenceHash);
        EXPECT_EQ(Errors().find("NavMesh"), std::string::npos)
            << Errors(); // physics names the one at infinity
        Destroy(level);
        world.Frame(1 / 60.f);
    }
}

// A wall that crosses the floor and runs kilometres on is kept where it stands on the floor:
// it still blocks, and the mesh stays within the floor and its margin.
TEST_F(NavBoundsTest, AStretchedObstacleAcrossTheFloorStillBlocks) {
    GameObject* level = Level();
    Box(level, Vec3(-10, 1, 0), Vec3(1, 2, 20000), true);
    auto data = NavMesh::Bake(level, "");
    ASSERT_TRUE(data) << Errors();
    const dtMeshHeader* header = static_cast<const dtNavMesh*>(data->mesh())->getTile(0)->header;
    for (int axis : {0, 2}) {
        EXPECT_GE(header->bmin[axis], -20 - NAV_GROUND_MARGIN);
        EXPECT_LE(header->bmax[axis], 20 + NAV_GROUND_MARGIN);
    }
    NavMeshPath path;
    ASSERT_TRUE(data->CalculatePath(Vec3(-15, 0, 0), Vec3(0, 0, 0), &path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial) << "the wall splits the floor";
}

// A ground wider than the budget allows is refused with one message naming the level and its
// bounds; the level is left without a mesh, as after any failed bake, in each way of baking.
TEST_F(NavBoundsTest, AGroundBeyondTheCellBudgetIsRefused) {
    struct Case {
        const char* what;
        float groundSize, cellSize;
        Vec3 farGround; // a second piece of ground, when not zero
        const char* bounds;
    };
    const Case CASES[] = {
        {"a 1 km ground", 1000, 0.3f, Vec3(0), "x -500 to 500, z -500 to 500"},
        {"fine cells on a 100 m ground", 100, 0.05f, Vec3(0), "x -50 to 50, z -50 to 50"},
        {"ground 10 km off", 40, 0.3f, Vec3(10093, -0.5f, 0), "x -20 to 10113, z -20 to 20"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        NavMeshBuildSettings s;
        s.cellSize = c.cellSize;
        auto wide = [&] {
            GameObject* level = world.CreateGameObject("Wide");
            Box(level, Vec3(0, -0.5f, 0), Vec3(c.groundSize, 1, c.groundSize), false);
            if (c.farGround != Vec3(0)) Box(level, c.farGround, Vec3(40, 1, 40), false);
            return level;
        };
        for (bool ahead : {false, true}) {
            NavMesh::ClearCache();
            Debug::ClearCapture();
            GameObject* level = wide();
            if (ahead) NavMesh::BakeAhead(level, "Maps/Wide", s);
            EXPECT_EQ(NavMesh::Bake(level, "Maps/Wide", s), nullptr);
            ASSERT_EQ(Debug::ErrorCount(), 1) << Errors();
            const std::string error = Errors();
            for (const char* part : {"'Maps/Wide'", c.bounds, "more than the 1048576 cells"})
                EXPECT_NE(error.find(part), std::string::npos) << part << " in " << error;
            Destroy(level);
            world.Frame(1 / 60.f);
        }
        GameObject* level = wide();
        std::string error;
        EXPECT_FALSE(NavMesh::WriteShipped(level, "Maps/Wide", s, "/nonexistent", &error));
        EXPECT_NE(error.find(c.bounds), std::string::npos) << error;
        Destroy(level);
        world.Frame(1 / 60.f);
    }
}

// The clipper on its own: what crosses a side of the box is cut exactly there, what lies
// outside or is not finite goes, what lies inside stays as it was. Each case is one obstacle
// triangle with its footprint, which reaches 40 m up.
TEST(NavClip, CutsAtTheSidesAndKeepsWhatIsInside) {
    NavBounds box;
    box.lo = Vec3(0, -1, 0);
    box.hi = Vec3(10, 1, 10);
    const float NaN = std::nanf("");
    struct Case {
        const char* what;
        Vec3 a, b, c;
        float area; // of the triangles that remain, on the ground plane
        bool footprint;
    };
    const Case CASES[] = {
        {"inside", Vec3(1, 0, 1), Vec3(4, 0, 1), Vec3(1, 0, 4), 4.5f, true},
        {"across the east side", Vec3(8, 0, 0), Vec3(12, 0, 0), Vec3(8, 0, 4), 6.f, true},
        {"across the west side", Vec3(-2, 0, 0), Vec3(2, 0, 0), Vec3(2, 0, 4), 6.f, true},
        {"across two sides", Vec3(-10, 0, 5), Vec3(20, 0, 5), Vec3(5, 0, 20), 50.f, true},
        {"outside", Vec3(20, 0, 20), Vec3(30, 0, 20), Vec3(20, 0, 30), 0.f, false},
        {"above, over the box", Vec3(1, 50, 1), Vec3(4, 50, 1), Vec3(1, 50, 4), 0.f, true},
        {"not finite", Vec3(1, 0, 1), Vec3(INF, 0, 1), Vec3(1, 0, 4), 0.f, false},
        {"not a number", Vec3(1, 0, 1), Vec3(NaN, 0, 1), Vec3(1, 0, 4), 0.f, false},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        NavSoup soup;
        soup.Add(c.a, c.b, c.c, true);
        soup.volumes.push_back(
            NavVolume{{c.a.x, 0, c.a.z, c.b.x, 0, c.b.z, c.c.x, 0, c.c.z}, -0.5f, 40, true});
        const NavSoup before = soup;
        ClipNavSoup(soup, box);
        float area = 0;
        for (size_t t = 0; t < soup.tris.size(); t += 3) {
            Vec3 p[3];
            for (size_t k = 0; k < 3; ++k) {
                const float* v = &soup.verts[size_t(soup.tris[t + k]) * 3];
                p[k] = Vec3(v[0], v[1], v[2]);
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(p[k], box.lo)) &&
                            glm::all(glm::lessThanEqual(p[k], box.hi)));
            }
            area +=
                std::fabs((p[1].x - p[0].x) * (p[2].z - p[0].z) - (p[1].z - p[0].z) * (p[2].x - p[0].x)) / 2;
        }
        EXPECT_NEAR(area, c.area, 1e-3f);
        EXPECT_EQ(soup.blocked, std::vector<unsigned char>(soup.tris.size() / 3, 1));
        if (c.area == 4.5f) {
            EXPECT_EQ(soup.verts, before.verts) << "untouched";
        }
        ASSERT_EQ(soup.volumes.size(), c.footprint ? 1u : 0u);
        if (!c.footprint) continue;
        const NavVolume& v = soup.volumes[0];
        EXPECT_EQ(v.ymin, -0.5f);
        EXPECT_EQ(v.ymax, 1.f);
        for (size_t i = 0; i < v.hull.size(); i += 3)
            EXPECT_TRUE(v.hull[i] >= 0 && v.hull[i] <= 10 && v.hull[i + 2] >= 0 && v.hull[i + 2] <= 10);
    }

    // A soup wholly inside is not rebuilt at all (every shipped level keeps its hash).
    NavSoup inside;
    inside.Add(Vec3(1, 0, 1), Vec3(4, 0, 1), Vec3(1, 0, 4), false);
    const uint64_t hash = HashNavInputs(inside, {});
    ClipNavSoup(inside, box);
    EXPECT_EQ(HashNavInputs(inside, {}), hash);
}

// The surface's settings from a template are held to what an arena can use, each named with
// the file, the line and the value; the level still bakes with the held value.
TEST_F(NavBoundsTest, SurfaceSettingsFromATemplateAreHeldToTheirBounds) {
    RegisterPhysicsComponents();
    RegisterNavComponents();
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    };
    const Case CASES[] = {
        {"agentRadius", "1e30", "1e+30 is outside 0 to 20; held at 20"},
        {"agentHeight", "-3", "-3 is outside 0.1 to 100; held at 0.1"},
        {"agentClimb", "1e9", "1e+09 is outside 0 to 20; held at 20"},
        {"agentSlope", "400", "400 is outside 0 to 90; held at 90"},
        {"cellSize", "1e9", "1e+09 is outside 0.05 to 10; held at 10"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.field);
        NavMesh::ClearCache();
        Debug::ClearCapture();
        Template t;
        t.path = "Maps/Held";
        t.file = "Maps/Held.json";
        t.text = std::string("{\n\"name\": \"Held\",\n\"components\": [{\"type\": \"NavMeshSurface\",\n\"") +
                 c.field + "\": " + c.value +
                 "}],\n\"children\": [{\"name\": \"Ground\", \"position\": [0, -0.5, 0],\n"
                 "\"components\": [{\"type\": \"BoxCollider\", \"size\": [100, 1, 100]}]}]\n}\n";
        t.root = nlohmann::json::parse(t.text);
        GameObject* level = InstantiateTemplate(t);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(Debug::ErrorCount(), 1) << Errors();
        const std::string error = Errors();
        for (const std::string& part :
             {std::string("Maps/Held.json:4: field '") + c.field + "'", std::string(c.message)})
            EXPECT_NE(error.find(part), std::string::npos) << part << " in " << error;
        EXPECT_TRUE(level->GetComponent<NavMeshSurface>()->data()) << "baked with the held value";
        Destroy(level);
        world.Frame(1 / 60.f);
    }
}
