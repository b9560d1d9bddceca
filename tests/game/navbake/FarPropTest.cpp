// A shipped arena with one prop's scale typed as 10093 instead of 1.093 (an input the
// template fuzzer found): the rock then runs 16 km through the arena and far beyond it. The
// bake keeps the part standing on the arena's ground and cuts the rest, so its grid stays the
// arena's own instead of half a billion cells.
#include <DetourNavMesh.h>

#include <string>

#include "engine/assets/Resources.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSoup.h"
#include "tests/game/common/HeadlessGameTest.h"

namespace {
constexpr const char* FAR_PROP = "Template/map9-prop-scale-10093";

class FarPropTest : public HeadlessGameTest {
protected:
    FarPropTest() : HeadlessGameTest(5) {}
    void SetUp() override {
        HeadlessGameTest::SetUp();
        engine::Resources::SetRoots({DINO_CONTENT_DIR, DINO_GENERATED_DIR, DINO_FUZZ_REGRESSIONS});
        engine::NavMesh::ClearCache();
    }
    void TearDown() override {
        engine::NavMesh::ClearCache();
        HeadlessGameTest::TearDown();
    }
    // Bakes the level as the build and the bake-ahead read it: instantiated inactive, so only
    // its geometry counts.
    std::shared_ptr<engine::NavMeshData> Bake(const engine::Template& level) {
        engine::GameObject* holder = world->CreateGameObject("Holder");
        holder->SetActive(false);
        engine::GameObject* copy = engine::InstantiateTemplate(level, holder->transform());
        EXPECT_NE(copy, nullptr);
        auto* surface = copy ? copy->GetComponent<engine::NavMeshSurface>() : nullptr;
        EXPECT_NE(surface, nullptr);
        std::shared_ptr<engine::NavMeshData> data;
        if (surface) data = engine::NavMesh::Bake(copy, surface->BakeKey(), surface->BuildSettings());
        engine::Destroy(holder);
        world->Frame(FRAME);
        return data;
    }
    static const dtMeshHeader* Header(const engine::NavMeshData& d) {
        return static_cast<const dtNavMesh*>(d.mesh())->getTile(0)->header;
    }
};
} // namespace

TEST_F(FarPropTest, TheArenaBakesWithinItsGround) {
    const engine::Template* arena = engine::Resources::LoadTemplate("Maps/Map9");
    const engine::Template* farProp = engine::Resources::LoadTemplate(FAR_PROP);
    ASSERT_TRUE(arena && farProp);
    const int shippedCount = engine::NavMesh::ShippedCount();
    auto shipped = Bake(*arena);
    ASSERT_TRUE(shipped);
    EXPECT_EQ(engine::NavMesh::ShippedCount(), shippedCount + 1);

    // The same key: the unmodified arena's mesh, cached or shipped, must not stand in for it.
    engine::NavMesh::ClearCache();
    const int bakes = engine::NavMesh::BakeCount();
    auto baked = Bake(*farProp);
    ASSERT_TRUE(baked);
    EXPECT_EQ(engine::Debug::ErrorCount(), 0);
    EXPECT_EQ(engine::NavMesh::BakeCount(), bakes + 1) << "its geometry is not the shipped arena's";

    // The grid is the arena's, widened at most by the margin where the rock crosses its sides.
    const dtMeshHeader* a = Header(*shipped);
    const dtMeshHeader* b = Header(*baked);
    for (int axis : {0, 2}) {
        EXPECT_GE(b->bmin[axis], a->bmin[axis] - engine::NAV_GROUND_MARGIN) << axis;
        EXPECT_LE(b->bmax[axis], a->bmax[axis] + engine::NAV_GROUND_MARGIN) << axis;
    }
    // The rest of the arena is walked as before: the rock, 1.75 m wide, cuts off one corner.
    engine::NavMeshPath path;
    ASSERT_TRUE(baked->CalculatePath(engine::Vec3(-60, 0, -60), engine::Vec3(50, 0, 20), &path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
    EXPECT_GT(baked->polygonCount(), shipped->polygonCount() / 2);
}
