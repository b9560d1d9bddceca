// The planning side of the arena's look: sun shadows fitted to the view, outlines on
// characters, ground decals, the environment's haze and far ground, generated textures.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/ShadowFit.h"
#include "engine/render/TextureGen.h"

using namespace engine;

namespace {

class LookTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        GameObject* cam = world.CreateGameObject("Main Camera");
        camera = cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 20, -20});
        cam->transform()->LookAt({0, 0, 0});
        sun = world.CreateGameObject("Sun")->AddComponent<Light>();
        sun->transform()->SetEulerAngles({50, -30, 0});
    }
    const SceneView& Plan() {
        renderer.Render(world, nullptr);
        return renderer.lastViews().back();
    }

    World world;
    NullRenderer renderer;
    Camera* camera = nullptr;
    Light* sun = nullptr;
};

} // namespace

TEST_F(LookTest, TheShadowMapSeesEveryGroundPointTheCameraShowsWithinTheShadowDistance) {
    SceneView v = Plan();
    ASSERT_TRUE(v.shadow.enabled);
    int inside = 0, total = 0;
    for (float x = -20; x <= 20; x += 2.5f)
        for (float z = -10; z <= 40; z += 2.5f) {
            Vec3 p(x, 0, z);
            Vec4 c = v.projection * v.view * Vec4(p, 1);
            bool shown = c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w;
            if (!shown || glm::length(p - v.cameraPosition) > sun->shadowDistance * 0.9f) continue;
            Vec4 s = v.shadow.viewProj * Vec4(p, 1);
            ++total;
            inside += std::abs(s.x) <= 1 && std::abs(s.y) <= 1 && std::abs(s.z) <= 1;
        }
    EXPECT_GT(total, 50);
    EXPECT_EQ(inside, total);
    sun->shadows = false;
    EXPECT_FALSE(Plan().shadow.enabled);
}

TEST_F(LookTest, TheShadowBoxMovesInWholeTexels) {
    Mat4 proj = camera->ProjectionMatrix(0.5f);
    Vec3 dir = sun->transform()->forward();
    ShadowParams a = FitShadow(camera->ViewMatrix(), proj, dir, 0.3f, 1000, 70);
    camera->transform()->SetPosition({0.37f, 20, -20});
    ShadowParams b = FitShadow(camera->ViewMatrix(), proj, dir, 0.3f, 1000, 70);
    // A fixed world point lands on the same sub-texel spot in both maps.
    Vec4 pa = a.viewProj * Vec4(3, 0, 5, 1), pb = b.viewProj * Vec4(3, 0, 5, 1);
    for (float d : {pa.x - pb.x, pa.y - pb.y}) {
        float texels = d * 0.5f * float(SHADOW_MAP_SIZE);
        EXPECT_NEAR(texels, std::round(texels), 0.02f) << texels;
    }
}

TEST_F(LookTest, OutlinesGoOnAnimatedCharactersUnlessTheMaterialSaysOtherwise) {
    struct Case {
        bool animated;
        OutlineMode mode;
        float alpha;
        bool outlined;
    };
    const Case cases[] = {{true, OutlineMode::Auto, 1, true},
                          {false, OutlineMode::Auto, 1, false},
                          {true, OutlineMode::Off, 1, false},
                          {false, OutlineMode::On, 1, true},
                          {true, OutlineMode::Auto, 0.5f, false}};
    for (const Case& c : cases) {
        GameObject* root = world.CreateGameObject("Dino");
        if (c.animated) root->AddComponent<Animator>();
        GameObject* part = world.CreateGameObject("Part", root->transform());
        auto* r = part->AddComponent<MeshRenderer>();
        r->SetEnabled(false);
        r->material.outline = c.mode;
        r->material.color.a = c.alpha;
        r->SetEnabled(true);
        EXPECT_EQ(r->outlined(), c.outlined) << int(c.mode) << " animated " << c.animated;
        world.DestroyImmediate(root);
    }
    GameObject* dino = world.CreateGameObject("Dino");
    dino->AddComponent<Animator>();
    world.CreateGameObject("Part", dino->transform())->AddComponent<MeshRenderer>();
    const SceneView& v = Plan();
    ASSERT_EQ(v.opaque.size(), 1u);
    EXPECT_TRUE(v.opaque[0].key.outline);
    EXPECT_EQ(renderer.stats().meshDrawCalls, 2); // the mesh and its outline
}

TEST_F(LookTest, ADecalFadesInAndTurnsItsTwoLayersOppositeWays) {
    auto* d = world.CreateGameObject("Zone")->AddComponent<GroundDecal>();
    d->radius = 6;
    d->fadeIn = 0.5f;
    auto layers = [&] {
        for (const Batch& x : Plan().blended)
            if (x.key.mesh == QuadMesh()) return x.instances;
        return std::vector<InstanceData>{};
    };
    std::vector<InstanceData> start = layers();
    ASSERT_EQ(start.size(), 2u);
    EXPECT_LT(start[0].color.a, 0.05f); // just switched on
    for (int i = 0; i < 30; ++i)
        world.Frame(0.02f);
    std::vector<InstanceData> later = layers();
    ASSERT_EQ(later.size(), 2u);
    EXPECT_NEAR(later[0].color.a, d->color.a, 1e-4f);
    EXPECT_LT(later[1].color.a, later[0].color.a); // the inner layer is fainter
    auto turn = [](const InstanceData& a, const InstanceData& b) {
        Vec3 x0 = glm::normalize(Vec3(a.model[0])), x1 = glm::normalize(Vec3(b.model[0]));
        return glm::cross(x0, x1).y;
    };
    EXPECT_LT(turn(start[0], later[0]) * turn(start[1], later[1]), 0);
    // Out of view: nothing drawn.
    d->transform()->SetPosition({0, 0, -200});
    EXPECT_TRUE(layers().empty());
}

// A boss's warning: the strip it will strike, filling from the near end until the blow
// lands, over a dark halo that keeps it readable on snow and sand.
TEST_F(LookTest, AWarningLaneCoversItsStripAndFillsUpUntilTheBlowLands) {
    GameObject* zone = world.CreateGameObject("Warning");
    zone->transform()->SetPosition({2, 0, 3});
    zone->transform()->SetEulerAngles({0, 90, 0}); // forward is +X
    auto* d = zone->AddComponent<GroundDecal>();
    d->shape = GroundDecal::Shape::Lane;
    d->width = 4;
    d->length = 10;
    d->fillTime = 1;
    d->shade = 0.4f;
    d->fadeIn = 0;
    auto layers = [&] {
        std::vector<InstanceData> all;
        for (const Batch& x : Plan().blended)
            if (x.key.mesh == QuadMesh()) all.insert(all.end(), x.instances.begin(), x.instances.end());
        return all;
    };
    auto corner = [](const InstanceData& i, float x, float y) { return Vec3(i.model * Vec4(x, y, 0, 1)); };
    for (int i = 0; i < 25; ++i)
        world.Frame(0.02f);
    std::vector<InstanceData> half = layers();
    ASSERT_EQ(half.size(), 3u); // halo, strip, fill
    EXPECT_EQ(half[0].color, Color(0, 0, 0, 0.4f));
    const InstanceData& strip = half[1];
    // The sprite's far end (its top edge) points forward; the strip spans its width across.
    EXPECT_NEAR(corner(strip, 0, 0.5f).x, 7, 1e-3f);
    EXPECT_NEAR(corner(strip, 0, -0.5f).x, -3, 1e-3f);
    EXPECT_NEAR(std::abs(corner(strip, 0.5f, 0).z - corner(strip, -0.5f, 0).z), 4, 1e-3f);
    auto reach = [&](const InstanceData& fill) { return corner(fill, 0, 0.5f).x; };
    EXPECT_NEAR(corner(half[2], 0, -0.5f).x, -3, 1e-3f); // from the near end
    EXPECT_NEAR(reach(half[2]), 2, 0.15f);               // half way after half the preview
    for (int i = 0; i < 40; ++i)
        world.Frame(0.02f);
    EXPECT_NEAR(reach(layers()[2]), 7, 1e-3f); // full once the blow lands, and no further

    // A round warning fills from its centre out to its rim.
    zone->transform()->SetPosition({0, 0, -400}); // out of view
    auto* ring = world.CreateGameObject("Meteor")->AddComponent<GroundDecal>();
    ring->radius = 3;
    ring->fillTime = 1;
    world.Frame(0.02f);
    auto size = [](const InstanceData& i) { return glm::length(Vec3(i.model[0])); };
    std::vector<InstanceData> early = layers();
    ASSERT_EQ(early.size(), 2u);
    EXPECT_LT(size(early[1]), 0.5f);
    for (int i = 0; i < 60; ++i)
        world.Frame(0.02f);
    EXPECT_NEAR(size(layers()[1]), 6, 1e-3f);
}

TEST_F(LookTest, TheNewestEnvironmentSetsTheHazeAndLaysAFarGround) {
    auto* first = world.CreateGameObject("Old arena")->AddComponent<Environment>();
    first->fogStart = 10;
    auto* env = world.CreateGameObject("Arena")->AddComponent<Environment>();
    env->fogStart = 90;
    env->fogEnd = 300;
    env->fogColor = {0.5f, 0.3f, 0.2f, 1};
    const SceneView& v = Plan();
    EXPECT_EQ(v.fog.start, 90);
    EXPECT_EQ(v.fog.color, env->fogColor);
    ASSERT_EQ(v.opaque.size(), 1u); // the far ground
    const InstanceData& ground = v.opaque[0].instances.at(0);
    EXPECT_NEAR(ground.model[3].y, env->groundHeight, 1e-5f);
    EXPECT_GE(ground.model[0].x * 10, 600.f); // out past the haze
    env->SetEnabled(false);
    EXPECT_EQ(Plan().fog.start, 10);
    // A picture on a transparent background has neither the far ground nor sun shadows.
    GameObject* iconCam = world.CreateGameObject("IconCam");
    iconCam->transform()->SetPosition({0, 1, -5});
    Camera* cam = iconCam->AddComponent<Camera>();
    GameObject* subject = world.CreateGameObject("Subject");
    subject->AddComponent<MeshRenderer>()->castShadow = true;
    renderer.RenderToTexture(world, *cam, subject, 64, 64);
    const SceneView& icon = renderer.lastViews().back();
    EXPECT_FALSE(icon.shadow.enabled);
    ASSERT_EQ(icon.opaque.size(), 1u);
    EXPECT_FALSE(icon.opaque[0].key.castShadow);
}

TEST_F(LookTest, GeneratedTexturesTileAndRepeatThemselves) {
    TextureRecipe r;
    r.size = 64;
    r.blades = 0.8f;
    r.pebbles = 0.5f;
    r.cracks = 0.5f;
    std::vector<uint8_t> a = GenerateTexture(r), b = GenerateTexture(r);
    ASSERT_EQ(a.size(), size_t(64 * 64 * 4));
    EXPECT_EQ(a, b);
    r.seed = 2;
    EXPECT_NE(a, GenerateTexture(r));
    // Across the wrap the colours step no more than between neighbours inside the tile.
    auto step = [&](int x0, int x1) {
        double sum = 0;
        for (int y = 0; y < 64; ++y)
            for (int k = 0; k < 3; ++k)
                sum +=
                    std::abs(int(a[size_t((y * 64 + x0) * 4 + k)]) - int(a[size_t((y * 64 + x1) * 4 + k)]));
        return sum;
    };
    double inside = (step(10, 11) + step(30, 31) + step(50, 51)) / 3;
    EXPECT_LT(step(63, 0), inside * 1.6);
    // Only glowing cracks make the surface shine by itself (alpha below opaque).
    auto glows = [](const std::vector<uint8_t>& px) {
        for (size_t i = 3; i < px.size(); i += 4)
            if (px[i] < 255) return true;
        return false;
    };
    EXPECT_FALSE(glows(a));
    r.glowCracks = 0.8f;
    EXPECT_TRUE(glows(GenerateTexture(r)));
}
