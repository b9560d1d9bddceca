// Ground cover: scattered from its own seed into its places, and drawn only in view.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/GroundCover.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"

using namespace engine;

namespace {

GroundCoverKind Kind(CoverPlacement where, float density, int clump = 1) {
    GroundCoverKind k;
    k.mesh = "Box";
    k.placement = where;
    k.density = density;
    k.clump = clump;
    k.scale = {0.2f, 0.4f};
    k.tilt = 10;
    k.color = Color(0.2f, 0.6f, 0.2f, 1);
    k.color2 = Color(0.4f, 0.8f, 0.3f, 1);
    return k;
}

CoverArea Arena() {
    CoverArea a;
    a.min = {-40, -30};
    a.max = {20, 10};
    a.keepOut = {{0, 0, 3}, {-20, -15, 5}};
    return a;
}

std::vector<Vec3> Places(const GroundCoverLayer& layer) {
    std::vector<Vec3> out;
    for (const GroundCoverBatch& b : layer.batches)
        for (const GroundCoverCell& c : b.cells)
            for (const InstanceData& i : c.instances)
                out.push_back(Vec3(i.model[3]));
    return out;
}

bool SameInstances(const GroundCoverLayer& a, const GroundCoverLayer& b) {
    if (a.batches.size() != b.batches.size()) return false;
    for (size_t i = 0; i < a.batches.size(); ++i) {
        const auto &ca = a.batches[i].cells, &cb = b.batches[i].cells;
        if (ca.size() != cb.size()) return false;
        for (size_t c = 0; c < ca.size(); ++c) {
            if (ca[c].instances.size() != cb[c].instances.size()) return false;
            for (size_t k = 0; k < ca[c].instances.size(); ++k)
                if (std::memcmp(&ca[c].instances[k], &cb[c].instances[k], sizeof(InstanceData)) != 0)
                    return false;
        }
    }
    return true;
}

} // namespace

TEST(GroundCoverScatter, TheSameSeedGivesTheSameCoverAndLeavesTheGamesGeneratorAlone) {
    GroundCoverSpec spec;
    spec.kinds = {Kind(CoverPlacement::Floor, 30, 4), Kind(CoverPlacement::Edge, 20),
                  Kind(CoverPlacement::Outside, 10)};
    Random::InitState(5);
    uint64_t expected = Random::NextBits();
    Random::InitState(5);
    GroundCoverLayer a = ScatterGroundCover(spec, Arena(), 7);
    EXPECT_EQ(Random::NextBits(), expected);

    GroundCoverLayer again = ScatterGroundCover(spec, Arena(), 7);
    ASSERT_EQ(a.batches.size(), 3u);
    EXPECT_GT(a.Count(), 500u);
    EXPECT_TRUE(SameInstances(a, again));
    EXPECT_FALSE(SameInstances(a, ScatterGroundCover(spec, Arena(), 8)));

    // A kind added at the end leaves the others' pieces where they were.
    spec.kinds.push_back(Kind(CoverPlacement::Floor, 5));
    GroundCoverLayer more = ScatterGroundCover(spec, Arena(), 7);
    ASSERT_EQ(more.batches.size(), 4u);
    more.batches.pop_back();
    EXPECT_TRUE(SameInstances(a, more));
}

TEST(GroundCoverScatter, EachPlacementKeepsToItsPlaceAndItsDensity) {
    const CoverArea area = Arena();
    const float width = 60, depth = 40, perimeter = 200;
    struct Case {
        CoverPlacement where;
        Vec2 band;
        float inset;
        float expected; // pieces at density 10 with no spot kept clear
    } cases[] = {
        {CoverPlacement::Floor, {0, 4}, 0, width * depth / 10},
        {CoverPlacement::Floor, {0, 4}, 5, (width - 10) * (depth - 10) / 10},
        {CoverPlacement::Edge, {1, 3}, 0, perimeter * 2 / 10},
        {CoverPlacement::Outside, {5, 15}, 0, perimeter / 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.where));
        GroundCoverSpec spec;
        spec.inset = c.inset;
        spec.clearance = 0.5f;
        spec.kinds = {Kind(c.where, 10, 3)};
        spec.kinds[0].band = c.band;
        spec.kinds[0].clumpRadius = 0.8f;
        std::vector<Vec3> at = Places(ScatterGroundCover(spec, area, 3));
        EXPECT_LE(float(at.size()), c.expected + 1);
        EXPECT_GE(float(at.size()), c.expected * 0.6f);
        Vec2 lo = area.min + Vec2(c.inset), hi = area.max - Vec2(c.inset);
        for (const Vec3& p : at) {
            bool inside = p.x >= lo.x && p.x <= hi.x && p.z >= lo.y && p.z <= hi.y;
            float toEdge = std::min({p.x - lo.x, hi.x - p.x, p.z - lo.y, hi.y - p.z});
            float beyond = std::max({lo.x - p.x, p.x - hi.x, lo.y - p.z, p.z - hi.y});
            if (c.where == CoverPlacement::Outside) {
                ASSERT_FALSE(inside) << p.x << "," << p.z;
                ASSERT_LE(beyond, c.band.y + 0.8f + 0.01f);
                continue;
            }
            ASSERT_TRUE(inside) << p.x << "," << p.z;
            if (c.where == CoverPlacement::Edge) {
                ASSERT_LE(toEdge, c.band.y + 0.8f + 0.01f);
            }
            for (const Vec3& k : area.keepOut)
                ASSERT_GE(glm::length(Vec2(p.x - k.x, p.z - k.y)), k.z + spec.clearance - 1e-3f);
        }
    }
}

TEST(GroundCoverScatter, UnknownMeshesNoFloorAndNoDensityGiveNoPieces) {
    GroundCoverSpec spec;
    spec.kinds = {Kind(CoverPlacement::Floor, 10), Kind(CoverPlacement::Floor, 0)};
    GroundCoverKind missing = Kind(CoverPlacement::Floor, 10);
    missing.mesh = "Cover/NoSuchMesh";
    spec.kinds.insert(spec.kinds.begin(), missing);
    GroundCoverLayer layer = ScatterGroundCover(spec, Arena(), 1);
    ASSERT_EQ(layer.batches.size(), 1u);
    EXPECT_EQ(layer.batches[0].mesh, Meshes::Get("Box"));

    CoverArea flat = Arena();
    flat.max.x = flat.min.x;
    EXPECT_EQ(ScatterGroundCover(spec, flat, 1).Count(), 0u);
    spec.inset = 100; // more than half the floor: nothing is left
    EXPECT_EQ(ScatterGroundCover(spec, Arena(), 1).Count(), 0u);
}

class GroundCoverDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 15, -25});
        cam->transform()->LookAt({0, 0, 0});
        env = world.CreateGameObject("Sky")->AddComponent<Environment>();
        GroundCoverSpec spec;
        spec.kinds = {Kind(CoverPlacement::Floor, 20)};
        CoverArea area;
        area.min = {-200, -200};
        area.max = {200, 200};
        auto layer = std::make_shared<GroundCoverLayer>(ScatterGroundCover(spec, area, 11));
        layer->owner = env->GetInstanceID();
        total = layer->Count();
        mesh = layer->batches[0].mesh;
        GroundCover::Set(&world, layer);
    }
    void TearDown() override {
        GroundCover::Clear(&world);
        GroundCover::SetEnabled(true);
        Screen::SetHighQualityOffered(false);
        Screen::SetHighQuality(false);
    }
    size_t Drawn() {
        renderer.Render(world, nullptr);
        size_t n = 0;
        for (const Batch& b : renderer.lastViews().back().opaque)
            if (b.key.mesh == mesh) n += b.instances.size();
        return n;
    }

    World world;
    NullRenderer renderer;
    Environment* env = nullptr;
    size_t total = 0;
    MeshId mesh = 0;
};

TEST_F(GroundCoverDrawing, OnlyTheCellsInViewAreDrawnAndLowQualityDrawsHalf) {
    size_t all = Drawn();
    EXPECT_GT(all, 200u);
    EXPECT_LT(all, total / 2); // most of a 400 m floor is out of view
    Screen::SetHighQualityOffered(true);
    Screen::SetHighQuality(false);
    size_t half = Drawn();
    EXPECT_NEAR(double(half), all / 2.0, all * 0.05);
    Screen::SetHighQuality(true);
    EXPECT_EQ(Drawn(), all);
}

TEST_F(GroundCoverDrawing, NothingIsDrawnWhenSwitchedOffOrForAnotherLevel) {
    GroundCover::SetEnabled(false);
    EXPECT_EQ(Drawn(), 0u);
    GroundCover::SetEnabled(true);
    // The level whose cover this was has gone: a new sky (Environment) draws none of it.
    env->gameObject()->SetActive(false);
    world.CreateGameObject("Next level's sky")->AddComponent<Environment>();
    EXPECT_EQ(Drawn(), 0u);
}
