/*
 * Checks what a frame consists of without a graphics device, by rendering a World through
 * NullRenderer and reading back its counters, planned views and textures. A test fills the world,
 * calls Render, and then looks at stats() for totals or at lastViews() for the batches and their
 * instances, where render textures come before the screen. The fixture supplies a main camera and
 * a sun, so even an otherwise empty world draws the sky. Texture tests point the resource root at
 * a temporary folder and count log lines, since a failed load may be reported only once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/Model.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderTexture.h"

using namespace engine;

namespace {

// A fighter of eight primitives of five kinds, as the content's dinosaurs are built.
const ModelPart FIGHTER[] = {
    {"Body", "", "Capsule", {0, 1, 0}, {1, 0.8f, 1.4f}, {90, 0, 0}, {0.3f, 0.7f, 0.3f, 1}, true},
    {"Head", "Body", "Sphere", {0, 0.3f, 0.8f}, {0.7f, 0.7f, 0.7f}, {}, {0.3f, 0.7f, 0.3f, 1}},
    {"Jaw", "Head", "Box", {0, -0.2f, 0.4f}, {0.5f, 0.2f, 0.6f}, {}, {0.8f, 0.3f, 0.3f, 1}},
    {"Tail", "Body", "Cone", {0, 0, -1}, {0.4f, 1.2f, 0.4f}, {-90, 0, 0}, {0.2f, 0.6f, 0.2f, 1}},
    {"LegL", "", "Cylinder", {-0.3f, 0.4f, 0}, {0.25f, 0.8f, 0.25f}, {}, {0.2f, 0.5f, 0.2f, 1}},
    {"LegR", "", "Cylinder", {0.3f, 0.4f, 0}, {0.25f, 0.8f, 0.25f}, {}, {0.2f, 0.5f, 0.2f, 1}},
    {"EyeL", "Head", "Sphere", {-0.2f, 0.2f, 0.3f}, {0.1f, 0.1f, 0.1f}, {}, Color::Black()},
    {"EyeR", "Head", "Sphere", {0.2f, 0.2f, 0.3f}, {0.1f, 0.1f, 0.1f}, {}, Color::Black()},
};

// The camera stands at (0, 70, -70) and looks down at the origin, so things placed near the origin
// are in view and a larger z is farther away. The culling and sorting tests rely on both.
class NullRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        Debug::SetPrinting(false);
        Debug::ClearCapture();
        GameObject* camGo = world.CreateGameObject("Main Camera");
        camGo->tag = "MainCamera";
        camera = camGo->AddComponent<Camera>();
        camGo->transform()->SetPosition({0, 70, -70});
        camGo->transform()->LookAt({0, 0, 0});
        world.CreateGameObject("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({50, -30, 0});
    }
    void TearDown() override { Debug::SetPrinting(true); }
    // Moving the root carries all eight parts along. The tint goes to the body alone and replaces
    // its table colour even when the default white is used; the other parts keep theirs.
    GameObject* Fighter(Vec3 at, Color tint = Color::White()) {
        GameObject* f = BuildModel(world, "Fighter", FIGHTER);
        f->transform()->SetPosition(at);
        f->transform()->Find("Body")->gameObject()->GetComponent<MeshRenderer>()->SetColor(tint);
        return f;
    }
    // The screen is planned last, so it is the back entry whether or not render textures came
    // first. Call it only after a Render that had a screen camera.
    const SceneView& ScreenView() const { return renderer.lastViews().back(); }

    World world;
    NullRenderer renderer;
    // Owned by the world, not by the fixture; once a test destroys its object the pointer must not
    // be used.
    Camera* camera = nullptr;
};

} // namespace

TEST_F(NullRendererTest, ThreeHundredFightersTakeOneDrawPerMeshKind) {
    // A grid 20 wide and 15 deep, two units apart, with x from -19 to 19 and z from -15 to 13.
    // Fighter 45, for example, stands at x = 5 * 2 - 19 = -9 and z = 2 * 2 - 15 = -11. The whole
    // grid has to fit the view, or the culled count below would not be 0.
    for (int i = 0; i < 300; ++i)
        Fighter({float(i % 20) * 2.f - 19.f, 0, float(i / 20) * 2.f - 15.f},
                Color(float(i % 7) / 7.f, 0.5f, 0.5f, 1)); // every body a different colour
    renderer.Render(world, nullptr);
    const FrameStats& s = renderer.stats();
    // Five primitive kinds (capsule, sphere, box, cone, cylinder), the bodies once more into
    // the sun's shadow map, the sky.
    EXPECT_EQ(s.meshDrawCalls, 6);
    EXPECT_EQ(s.skyDrawCalls, 1);
    EXPECT_EQ(s.drawCalls, 7);
    EXPECT_EQ(s.culled, 0);
    // The bodies drawn again into the shadow map are not counted a second time.
    EXPECT_EQ(s.instances, 300 * 8);
    // One batch per kind holds because the capsule is the only caster: castShadow is part of the
    // batch key, so a casting sphere would be split from the other spheres.
    EXPECT_EQ(ScreenView().opaque.size(), 5u);
    EXPECT_TRUE(ScreenView().shadow.enabled);
    EXPECT_TRUE(ScreenView().blended.empty());
}

TEST_F(NullRendererTest, InstancesCarryTheirOwnColourAndWorldMatrix) {
    GameObject* f = Fighter({5, 0, 2}, Color(1, 0, 0, 1));
    renderer.Render(world, nullptr);
    MeshId capsule = Meshes::Get("Capsule");
    const Batch* body = nullptr;
    // Only the body uses a capsule, so this batch identifies it without relying on batch order.
    for (const Batch& b : ScreenView().opaque)
        if (b.key.mesh == capsule) body = &b;
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->instances.size(), 1u);
    EXPECT_EQ(body->instances[0].color, Color(1, 0, 0, 1));
    // The fourth column of a glm matrix holds the translation. With the root at (5, 0, 2) and the
    // body one unit above it, that is (5, 1, 2).
    Vec3 at(body->instances[0].model[3]);
    EXPECT_NEAR(Distance(at, f->transform()->Find("Body")->position()), 0.f, 1e-4f);
}

TEST_F(NullRendererTest, OnlyActiveEnabledVisibleRenderersAreDrawn) {
    GameObject* shown = Fighter({0, 0, 0});
    GameObject* hidden = Fighter({2, 0, 0});
    GameObject* behind = Fighter({0, 0, -80}); // behind the camera
    hidden->SetActive(false);
    shown->transform()->Find("Body/Tail")->gameObject()->GetComponent<MeshRenderer>()->SetEnabled(false);
    renderer.Render(world, nullptr);
    int meshInstances = 0;
    for (const Batch& b : ScreenView().opaque)
        meshInstances += int(b.instances.size());
    // Eight parts of the shown fighter less its disabled tail.
    EXPECT_EQ(meshInstances, 7);
    // Only the fighter at z = -80 counts as culled. The inactive fighter and the disabled tail are
    // left out before culling and do not show up in this number.
    EXPECT_EQ(renderer.stats().culled, 8);
    // Shadow casters: the shown fighter's body only; the one behind the camera is culled.
    auto casters = [&] {
        // Reads the screen view anew on each call, so the same lambda serves the second Render
        // below.
        size_t n = 0;
        for (const Batch& b : ScreenView().opaque)
            if (b.key.castShadow) n += b.instances.size();
        return n;
    };
    EXPECT_EQ(casters(), 1u);
    // Swaps the two: the fighter out of view is now inactive and no longer counted as culled,
    // while the other returns and brings a second casting body.
    behind->SetActive(false);
    hidden->SetActive(true);
    renderer.Render(world, nullptr);
    EXPECT_EQ(renderer.stats().culled, 0);
    EXPECT_EQ(casters(), 2u);
}

TEST_F(NullRendererTest, BatchesSplitByTextureBlendingAndLighting) {
    struct Case {
        Color color;
        const char* texture;
        bool unlit;
    };
    // Rows one, two and five end up in one opaque batch, since colour is per instance and an
    // unloadable texture counts as none. Row four is opaque but unlit and makes the second. Row
    // three, with alpha 0.5, is the only blended one. No row sets a mesh, so geometry does not
    // split them.
    const Case cases[] = {{{1, 1, 1, 1}, "", false},
                          {{0, 1, 0, 1}, "", false}, // same batch
                          {{1, 1, 1, 0.5f}, "", false},
                          {{1, 1, 1, 1}, "", true},              // blended, unlit
                          {{1, 1, 1, 1}, "Missing/Tex", false}}; // own texture key
    for (const Case& c : cases) {
        auto* r = world.CreateGameObject("Cube")->AddComponent<MeshRenderer>();
        r->SetColor(c.color);
        r->material.texture.path = c.texture;
        r->material.unlit = c.unlit;
    }
    renderer.Render(world, nullptr);
    // The second frame asks for the missing texture again, which is what gives the single report
    // below its meaning.
    renderer.Render(world, nullptr);
    // Missing texture: drawn plain (texture 0 key merges with the plain batch), reported once.
    EXPECT_EQ(ScreenView().opaque.size(), 2u);
    EXPECT_EQ(ScreenView().blended.size(), 1u);
    int reports = 0;
    for (auto& l : Debug::Lines())
        reports += l.text.find("Missing/Tex") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(NullRendererTest, BlendedInstancesAreSortedFarToNear) {
    // Created in neither depth order, so keeping creation order, or merely reversing it, would
    // fail. Blending needs the farthest drawn first, because each surface mixes with what is
    // already behind it.
    for (float z : {-10.f, 10.f, 0.f}) {
        auto* r = world.CreateGameObject("Glass")->AddComponent<MeshRenderer>();
        r->SetColor({1, 1, 1, 0.4f});
        r->transform()->SetPosition({0, 0, z});
    }
    renderer.Render(world, nullptr);
    ASSERT_EQ(ScreenView().blended.size(), 1u);
    const auto& inst = ScreenView().blended[0].instances;
    ASSERT_EQ(inst.size(), 3u);
    EXPECT_FLOAT_EQ(inst[0].model[3].z, 10.f); // camera sits at z = -70
    EXPECT_FLOAT_EQ(inst[2].model[3].z, -10.f);
}

TEST_F(NullRendererTest, ColourTweensThroughTheSetter) {
    auto* r = world.CreateGameObject("Flash")->AddComponent<MeshRenderer>();
    r->SetColor(Color::White());
    // Linear easing makes half the time equal half the change: 25 steps of 0.02 s are 0.5 s, and
    // green falls from 1 to 0.5. The 30 further steps reach 1.1 s, past the end, where the colour
    // must equal the target exactly.
    r->DOColor(Color(1, 0, 0, 1), 1.f).SetEase(Ease::Linear);
    for (int i = 0; i < 25; ++i)
        world.Frame(0.02f); // half way
    EXPECT_NEAR(r->color().g, 0.5f, 0.03f);
    for (int i = 0; i < 30; ++i)
        world.Frame(0.02f);
    EXPECT_EQ(r->color(), Color(1, 0, 0, 1));
}

TEST_F(NullRendererTest, CameraProjectsEditorAxesOntoTheScreen) {
    // The quaternion is written w first, so this is no rotation, and the camera looks along +z.
    camera->transform()->SetPositionAndRotation({0, 0, -10}, Quat(1, 0, 0, 0));
    struct Case {
        Vec3 world;
        float x, y; // expected side of the centre: -1 left/up, 0 centre, +1 right/down
    };
    for (Case c :
         {Case{{0, 0, 0}, 0, 0}, Case{{3, 0, 0}, 1, 0}, Case{{0, 3, 0}, 0, -1}, Case{{-3, -3, 0}, -1, 1}}) {
        Vec3 p = camera->WorldToScreenPoint(c.world, 540, 1170);
        // Reduces a pixel coordinate to a side of the centre, (270, 585) on this 540 by 1170
        // screen; less than half a pixel off counts as centred. Screen y grows downwards, so a
        // point above the axis gives -1.
        auto side = [](float v, float mid) {
            return std::abs(v - mid) < 0.5f ? 0.f : (v > mid ? 1.f : -1.f);
        };
        EXPECT_EQ(side(p.x, 270), c.x) << c.world.x << "," << c.world.y;
        EXPECT_EQ(side(p.y, 585), c.y) << c.world.x << "," << c.world.y;
        // The depth is measured along the view axis, not as straight-line distance: every point at
        // z = 0 gives 10, although (3, 0, 0) is about 10.44 away.
        EXPECT_NEAR(p.z, 10.f, 1e-4f);
    }
    Vec3 origin, dir;
    // The way back: the centre pixel must give a unit direction straight along +z.
    camera->ScreenPointToRay({270, 585}, 540, 1170, origin, dir);
    EXPECT_NEAR(glm::dot(dir, Vec3(0, 0, 1)), 1.f, 1e-4f);
}

TEST_F(NullRendererTest, RenderTextureDrawsOnlyItsSubjectAndKeepsItsTexture) {
    Fighter({0, 0, 0});
    GameObject* icon = Fighter({100, 0, 0});
    GameObject* iconCam = world.CreateGameObject("IconCam");
    iconCam->transform()->SetPosition({100, 1, -5});
    auto* cam = iconCam->AddComponent<Camera>();
    cam->depth = 5; // would win the screen if it were not a texture camera
    auto* rt = iconCam->AddComponent<RenderTexture>();
    rt->subject = icon;
    rt->width = 128;
    rt->height = 64;
    // Drawn once and then only after Refresh, which the renderTextures counts further down follow
    // frame by frame.
    rt->everyFrame = false;

    renderer.Render(world, nullptr);
    ASSERT_NE(rt->texture(), 0u);
    const auto* tex = renderer.FindTexture(rt->texture());
    ASSERT_NE(tex, nullptr);
    EXPECT_TRUE(tex->renderTarget);
    EXPECT_EQ(tex->width, 128);
    ASSERT_EQ(renderer.lastViews().size(), 2u); // the icon, then the screen
    int iconInstances = 0;
    for (const Batch& b : renderer.lastViews()[0].opaque)
        iconInstances += int(b.instances.size());
    // The eight parts of the subject; the fighter at the origin stays out of the icon.
    EXPECT_EQ(iconInstances, 8);
    EXPECT_FALSE(renderer.lastViews()[0].sky); // transparent background for the UI
    EXPECT_EQ(renderer.stats().renderTextures, 1);
    EXPECT_EQ(Renderer::ScreenCamera(world), camera);

    // Kept for comparison, because whoever shows the icon holds this id and a redraw must not
    // change it.
    TextureId first = rt->texture();
    renderer.Render(world, nullptr); // rendered once: not again
    EXPECT_EQ(renderer.stats().renderTextures, 0);
    rt->Refresh();
    renderer.Render(world, nullptr);
    EXPECT_EQ(renderer.stats().renderTextures, 1);
    EXPECT_EQ(rt->texture(), first); // same size: same texture
}

TEST_F(NullRendererTest, UiCommandsMergeWhenTextureClipAndRangeAgree) {
    DrawList2D ui;
    // Five commands of six indices each. Only the ranges matter here, so the index values stay
    // zero.
    ui.indices.resize(30);
    auto cmd = [&](TextureId t, uint32_t first, float clipW) {
        DrawCmd2D c;
        c.texture = t;
        c.firstIndex = first;
        c.indexCount = 6;
        c.clipW = clipW;
        c.clipH = clipW;
        ui.commands.push_back(c);
    };
    // Each command starts where the previous one ends, so only texture and clip can split them:
    // indices 0 to 11, 12 to 17 and 18 to 29 make the three draws.
    cmd(1, 0, 0);
    cmd(1, 6, 0);   // merges
    cmd(2, 12, 0);  // new texture
    cmd(2, 18, 50); // new clip
    cmd(2, 24, 50); // merges
    renderer.Render(world, &ui);
    EXPECT_EQ(renderer.stats().uiDrawCalls, 3);
    EXPECT_EQ(renderer.stats().drawCalls, 3 + 1); // and the sky
}

TEST_F(NullRendererTest, NoCameraStillRendersAndNoFrameCannotBeSaved) {
    // Destroyed on the spot, so the camera is already gone when the next line renders. Without one
    // not even the sky is drawn.
    DestroyImmediate(camera->gameObject());
    renderer.Render(world, nullptr);
    EXPECT_EQ(renderer.stats().drawCalls, 0);
    std::string error;
    EXPECT_FALSE(renderer.SaveScreenshot("/tmp/never.png", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(NullRendererTest, PngTexturesLoadByResourcePathOnce) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "dino_tex_test";
    fs::create_directories(dir / "Icons");
    // Four bytes per pixel for an image 3 wide and 2 high. The unequal sides would expose width
    // and height being swapped.
    std::vector<uint8_t> px(3 * 2 * 4, 200);
    ASSERT_TRUE(SavePng((dir / "Icons" / "Egg.png").string(), 3, 2, px));
    Resources::SetRoots({dir});
    TextureId id = renderer.LoadTexture("Icons/Egg");
    ASSERT_NE(id, 0u);
    ASSERT_NE(renderer.FindTexture(id), nullptr);
    EXPECT_EQ(renderer.FindTexture(id)->width, 3);
    EXPECT_EQ(renderer.FindTexture(id)->height, 2);
    EXPECT_EQ(renderer.LoadTexture("Icons/Egg"), id);
    EXPECT_EQ(renderer.LoadTexture("Icons/Nope"), 0u);
    // Asked twice on purpose: the failure has to be remembered for the report count below to stay
    // at one.
    EXPECT_EQ(renderer.LoadTexture("Icons/Nope"), 0u);
    int reports = 0;
    for (auto& l : Debug::Lines())
        reports += l.text.find("Icons/Nope") != std::string::npos;
    EXPECT_EQ(reports, 1);
    std::string error;
    // The folder does not exist and SavePng does not create it, so the write fails and the reason
    // comes back through error.
    EXPECT_FALSE(SavePng((dir / "no-such-dir" / "x.png").string(), 3, 2, px, &error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

TEST_F(NullRendererTest, PrewarmMakesEveryGroundAtLoadAndLeavesNoDrawTargetBehind) {
    // The arenas' grounds, one of them broken: the good ones are made at load, so a level's
    // first frame makes none; the broken one is reported then, once.
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "dino_prewarm_test";
    // The folder name is fixed, so files left by an interrupted run are removed before they can be
    // picked up as grounds.
    fs::remove_all(dir);
    fs::create_directories(dir / "Materials");
    std::ofstream(dir / "Materials" / "Grass.json") << R"({"size": 64, "blades": 0.5})";
    std::ofstream(dir / "Materials" / "Sand.json") << R"({"size": 32, "ripples": 0.8})";
    std::ofstream(dir / "Materials" / "Broken.json") << R"({"size": )";
    Resources::SetRoots({dir});
    auto reports = [] {
        int n = 0;
        for (auto& l : Debug::Lines())
            n += l.text.find("Broken") != std::string::npos;
        return n;
    };
    // The roots must be set by now, since this is where the materials are looked up. The texture
    // and report counts taken right after it are the baseline for the checks below.
    renderer.Prewarm();
    const size_t made = renderer.TextureCount();
    const int reported = reports();
    EXPECT_GE(reported, 1);
    for (auto [path, size] : {std::pair{"Materials/Grass", 64}, std::pair{"Materials/Sand", 32}}) {
        // Must hand back the texture Prewarm made. One created only now would raise TextureCount
        // above made.
        TextureId id = renderer.LoadTexture(path);
        ASSERT_NE(renderer.FindTexture(id), nullptr) << path;
        EXPECT_EQ(renderer.FindTexture(id)->width, size) << path;
        EXPECT_FALSE(renderer.FindTexture(id)->renderTarget);
    }
    EXPECT_EQ(renderer.LoadTexture("Materials/Broken"), 0u);
    EXPECT_EQ(renderer.TextureCount(), made); // nothing new, and no warm-up target left
    EXPECT_EQ(reports(), reported);
    renderer.Render(world, nullptr); // the warm-up view is no frame of the game's
    // Prewarm's own drawing must leave the counter alone, so the first real Render is frame 1.
    EXPECT_EQ(renderer.stats().frames, 1);
    fs::remove_all(dir);
}
