// Renders real frames through GLES under a display (xvfb-run in CI) and checks the pictures.
// Without a display every test skips.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <SDL.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <stb_image.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/GlPrograms.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GroundCover.h"
#include "engine/render/Model.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Window.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The size asked of the window, which also serves as the UI's size. The drawable can hold more
// pixels on a high-DPI screen, so pixels are looked up with the width and height that Frame
// returns.
constexpr int W = 270, H = 585;
const Color DINO{0.95f, 0.45f, 0.1f, 1};   // orange
const Color CREST{0.1f, 0.2f, 0.95f, 1};   // blue, on top of the head
const Color GROUND{0.35f, 0.6f, 0.25f, 1}; // grass

// The second field names the parent: the crest hangs under the head, so tests find it as
// "Head/Crest", while the other parts sit directly under the model's root. Only the body sets the
// trailing flag, and the draw count test expects exactly one draw into the shadow map, for the
// body.
const ModelPart DINO_PARTS[] = {
    {"Body", "", "Capsule", {0, 1.2f, 0}, {1, 0.8f, 1.4f}, {90, 0, 0}, DINO, true},
    {"Neck", "", "Cylinder", {0, 1.8f, 0.6f}, {0.35f, 0.8f, 0.35f}, {-30, 0, 0}, DINO},
    {"Head", "", "Box", {0, 2.3f, 0.9f}, {0.5f, 0.45f, 0.8f}, {}, DINO},
    {"Crest", "Head", "Cone", {0, 0.8f, 0}, {0.6f, 0.8f, 0.6f}, {}, CREST},
    {"Tail", "", "Cone", {0, 1.1f, -1.4f}, {0.4f, 1.4f, 0.4f}, {-100, 0, 0}, DINO},
    {"LegL", "", "Cylinder", {-0.35f, 0.45f, 0}, {0.3f, 0.9f, 0.3f}, {}, DINO},
    {"LegR", "", "Cylinder", {0.35f, 0.45f, 0}, {0.3f, 0.9f, 0.3f}, {}, DINO},
};

// One pixel read back, its channels scaled from 0-255 to 0-1 so that they compare directly with a
// Color.
struct Rgba {
    float r, g, b, a;
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        WindowOptions o;
        o.width = W;
        o.height = H;
        o.resizable = false;
        o.vsync = false;
        window = Window::Create(o, &error);
        // GTEST_SKIP returns from SetUp at once and the test body is then not run, so the null
        // renderer and camera are never used.
        if (!window) GTEST_SKIP() << "no display: " << error;
        renderer = GlRenderer::Create(&error);
        ASSERT_TRUE(renderer) << error;
        window->PollEvents();
        int w, h;
        // The viewport follows the real drawable size rather than W and H, since the two can
        // differ.
        window->DrawableSize(w, h);
        renderer->SetViewport(w, h);
        RegisterRenderComponents();
        BuildScene();
    }

    // The camera looks towards +z and about 20 degrees down, so it sees the dinosaur from the tail
    // end. The blob lies 2.5 to the side, away from the body, so that it can be sampled on open
    // grass. Tests rely on these positions when they pick world points, so moving an object here
    // means checking those points again.
    void BuildScene() {
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 5, -9});
        cam->transform()->LookAt({0, 1, 2});
        world.CreateGameObject("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({50, 30, 0});
        GameObject* ground = world.CreateGameObject("Ground");
        ground->transform()->SetLocalScale({6, 1, 6});
        auto* gr = ground->AddComponent<MeshRenderer>();
        gr->mesh = "Plane";
        gr->SetColor(GROUND);
        dino = BuildModel(world, "Dino", DINO_PARTS);
        GameObject* blob = world.CreateGameObject("Blob");
        blob->transform()->SetPosition({2.5f, 0, 1});
        blob->AddComponent<BlobShadow>()->size = 1.5f;
        blob->GetComponent<BlobShadow>()->opacity = 0.8f;
    }

    // Rows are w pixels of 4 bytes with the top row first: with w = 270, pixel (2, 1) starts at
    // byte (270 + 2) * 4 = 1088. Nothing checks the range, so callers must pass a point inside the
    // picture.
    Rgba At(const std::vector<uint8_t>& px, int w, int x, int y) const {
        const uint8_t* p = &px[size_t((y * w + x) * 4)];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    }
    // Projects a world point through the main camera and reads the pixel there. What comes back is
    // the nearest surface on that line of sight: the centre of the body gives the body's skin. A
    // point outside the view is clamped and reads an edge pixel instead of running past the
    // buffer.
    Rgba AtWorld(const std::vector<uint8_t>& px, int w, int h, Vec3 p) const {
        Vec3 s = camera->WorldToScreenPoint(p, float(w), float(h));
        return At(px, w, std::clamp(int(s.x), 0, w - 1), std::clamp(int(s.y), 0, h - 1));
    }
    static bool LooksLike(Rgba c, Color want) {
        // Lighting scales the colour; the hue must stay: the channels keep their order and the
        // strongest one dominates.
        float k = std::max({c.r, c.g, c.b}) / std::max({want.r, want.g, want.b});
        // A half-lit DINO pixel (0.475, 0.225, 0.05) gives k = 0.5 and matches exactly. Mid grey
        // (0.5, 0.5, 0.5) gives k of about 0.53 and fails on green, 0.5 against 0.24. The lower
        // bound on k matters because in a nearly black pixel all channels lie within 0.15 of any
        // scaled colour. Alpha is not compared.
        return k > 0.25f && std::abs(c.r - want.r * k) < 0.15f && std::abs(c.g - want.g * k) < 0.15f &&
               std::abs(c.b - want.b * k) < 0.15f;
    }
    // Advances the world by 0.02 s, draws it and reads the picture back; px, w and h are
    // meaningful only when it returns true. The back buffer is undefined after a swap by default,
    // so reading after SwapBuffers also holds ReadPixels to delivering the finished frame at that
    // point.
    bool Frame(std::vector<uint8_t>& px, int& w, int& h, const DrawList2D* ui = nullptr) {
        world.Frame(0.02f);
        renderer->Render(world, ui);
        window->SwapBuffers(); // the app swaps before a screenshot is asked for
        window->PollEvents();
        return renderer->ReadPixels(px, w, h);
    }

    // Members are destroyed in reverse order: first the world, then the renderer, and the window
    // last. Keep this order, so that the renderer is torn down while its window still exists.
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    World world;
    Camera* camera = nullptr;
    GameObject* dino = nullptr;
};

} // namespace

TEST_F(ScreenshotTest, LitDinosaurStandsOnGrassUnderTheSky) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Frame(px, w, h));
    // This has to stop the test on failure, because the lookups below index the buffer without a
    // range check.
    ASSERT_EQ(px.size(), size_t(w) * size_t(h) * 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    Rgba body = AtWorld(px, w, h, dino->transform()->Find("Body")->position());
    EXPECT_TRUE(LooksLike(body, DINO)) << body.r << " " << body.g << " " << body.b;
    Rgba crest = AtWorld(px, w, h, dino->transform()->Find("Head/Crest")->position());
    EXPECT_TRUE(LooksLike(crest, CREST)) << crest.r << " " << crest.g << " " << crest.b;
    // A spot on the ground beyond the dinosaur and on the opposite side from the blob, so plain
    // lit grass is expected.
    Rgba grass = AtWorld(px, w, h, {-3, 0, 6});
    EXPECT_TRUE(LooksLike(grass, GROUND)) << grass.r << " " << grass.g << " " << grass.b;
    // The second row index from the top, in the middle column, lies above the ground's far edge;
    // this also fails if the rows come back bottom up.
    Rgba sky = At(px, w, w / 2, 2);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(sky.b, 0.6f);
    // The blob darkens the grass where it lies.
    Rgba shadow = AtWorld(px, w, h, {2.5f, 0, 1});
    // At the same depth as the blob's centre but 2 units further out, so both points are lit alike
    // and the blob makes the difference. The blob must take away at least 30 percent of the green.
    Rgba beside = AtWorld(px, w, h, {4.5f, 0, 1});
    EXPECT_LT(shadow.g, beside.g * 0.7f);

    // Kept for people to look at: build/<preset>/generated/screenshots/.
    fs::create_directories(fs::path(DINO_GENERATED_DIR) / "screenshots");
    std::string path = (fs::path(DINO_GENERATED_DIR) / "screenshots" / "render_lit_scene.png").string();
    std::string error;
    ASSERT_TRUE(renderer->SaveScreenshot(path, &error)) << error;
    int fw = 0, fh = 0, n = 0;
    // The final 4 makes stb_image return four channels whatever the file holds, which the byte
    // offset below depends on; n only reports the file's own count.
    unsigned char* back = stbi_load(path.c_str(), &fw, &fh, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(fw, w);
    EXPECT_EQ(fh, h);
    Vec3 s = camera->WorldToScreenPoint(dino->transform()->Find("Body")->position(), float(w), float(h));
    const unsigned char* p = back + (int(s.y) * fw + int(s.x)) * 4;
    EXPECT_TRUE(LooksLike({p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1}, DINO)); // same rows as the frame
    stbi_image_free(back);
}

TEST_F(ScreenshotTest, GlDrawCountsMatchTheNullRenderersPlan) {
    std::vector<uint8_t> px;
    int w, h;
    ASSERT_TRUE(Frame(px, w, h));
    // The null renderer gets the same viewport and the same world, with no world.Frame in between,
    // so both count exactly the same scene.
    NullRenderer plan;
    plan.SetViewport(renderer->width(), renderer->height());
    plan.Render(world, nullptr);
    // Objects that share a mesh share a draw call: the neck and both legs are one cylinder draw,
    // and the crest and tail one cone draw although their colours differ. The instance count is
    // therefore compared as well, since a lost object need not change the number of draws.
    EXPECT_EQ(renderer->stats().drawCalls, plan.stats().drawCalls);
    EXPECT_EQ(renderer->stats().instances, plan.stats().instances);
    // Capsule, cylinder, box, cone, plane; the blob; the sky; the body into the shadow map.
    EXPECT_EQ(renderer->stats().drawCalls, 8);
}

// The rig texture moves and colours each part exactly as the part's own draw would.
TEST_F(ScreenshotTest, ARiggedCharacterLooksTheSameAsItsPartsDrawnOneByOne) {
    auto parts = dino->GetComponentsInChildren<MeshRenderer>();
    auto reenable = [&] { // outlines and the character are resolved when a part is enabled
        for (MeshRenderer* r : parts) {
            r->SetEnabled(false);
            r->SetEnabled(true);
        }
    };
    for (MeshRenderer* r : parts)
        r->material.outline = OutlineMode::On;
    reenable();
    dino->transform()->Find("Head")->SetLocalEulerAngles({0, 35, 0}); // parts apart from their rest pose
    std::vector<uint8_t> apart, rigged;
    int w, h;
    ASSERT_TRUE(Frame(apart, w, h));
    // Taken now because the next Frame renders again and stats() then describes that frame.
    int separate = renderer->stats().drawCalls;
    // With an Animator on the root the parts can be drawn as one rigged character. They look for
    // it only when enabled, so without the reenable below the second frame would still draw them
    // one by one.
    dino->AddComponent<Animator>();
    reenable();
    ASSERT_TRUE(Frame(rigged, w, h));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_LT(renderer->stats().drawCalls, separate);
    // Counts pixels, not amounts: the sum of the three channel differences is compared with 12
    // first, and the result adds 0 or 1. Differences of 5, 4 and 3 are tolerated; 5, 4 and 4 count
    // as one differing pixel.
    int differ = 0;
    for (size_t i = 0; i < apart.size(); i += 4)
        differ += std::abs(int(apart[i]) - int(rigged[i])) +
                      std::abs(int(apart[i + 1]) - int(rigged[i + 1])) +
                      std::abs(int(apart[i + 2]) - int(rigged[i + 2])) >
                  12;
    // At 270 x 585 the integer division gives 78, so up to 77 pixels may differ, which leaves room
    // for small rasterising differences along edges.
    EXPECT_LT(differ, w * h / 2000) << differ << " pixels differ";
    // Two frames that both lacked the model would also match, so the crest is looked up by its
    // colour too.
    Rgba crest = AtWorld(rigged, w, h, dino->transform()->Find("Head/Crest")->position());
    EXPECT_TRUE(LooksLike(crest, CREST)) << crest.r << " " << crest.g << " " << crest.b;
}

TEST_F(ScreenshotTest, RenderTextureHoldsTheModelUprightOnTransparency) {
    // This second camera stands at z = 6 and faces the dinosaur from the head end, the opposite
    // side from the main camera.
    GameObject* iconCam = world.CreateGameObject("IconCam");
    iconCam->transform()->SetPosition({0, 1.6f, 6});
    iconCam->transform()->LookAt({0, 1.6f, 0});
    auto* cam = iconCam->AddComponent<Camera>();
    cam->fieldOfView = 40;
    TextureId tex = renderer->RenderToTexture(world, *cam, dino, 64, 96);
    // An id of 0 means that no texture was made.
    ASSERT_NE(tex, 0u);
    std::vector<uint8_t> px;
    int w, h;
    ASSERT_TRUE(renderer->ReadTexture(tex, px, w, h));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(w, 64);
    EXPECT_LT(At(px, w, 0, 0).a, 0.01f); // only the subject: no ground, no sky
    // Rows run top to bottom like any UI texture: the blue crest is in the upper part.
    int crestTop = 0, crestBottom = 0;
    // The camera looks level at height 1.6 and the crest sits on a head centred at 2.3, so its
    // pixels belong above the middle, in rows 0 to 47 of 96. In a flipped picture they would be
    // counted in crestBottom.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Rgba c = At(px, w, x, y); c.a > 0.5f && LooksLike(c, CREST))
                (y < h / 2 ? crestTop : crestBottom)++;
    EXPECT_GT(crestTop, 5);
    EXPECT_EQ(crestBottom, 0);
}

TEST_F(ScreenshotTest, UiQuadsDrawOnTopWithTheirTextureAndClip) {
    const uint8_t magenta[4 * 4] = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
    TextureId tex = renderer->CreateTexture(2, 2, magenta);
    DrawList2D ui;
    float x0 = 10, y0 = 10, x1 = 110, y1 = 110;
    ui.vertices = {{{x0, y0}, {0, 0}, Color::White()},
                   {{x1, y0}, {1, 0}, Color::White()},
                   {{x1, y1}, {1, 1}, Color::White()},
                   {{x0, y1}, {0, 1}, Color::White()}};
    // Two triangles that share the diagonal from the first corner to the third.
    ui.indices = {0, 1, 2, 0, 2, 3};
    DrawCmd2D cmd;
    cmd.texture = tex;
    cmd.indexCount = 6;
    cmd.clipX = 0;
    cmd.clipY = 0;
    // The quad spans x from 10 to 110 and the clip keeps x below 60, so of the two points sampled
    // later x = 30 shows the texture and x = 90 shows the scene behind.
    cmd.clipW = 60; // the right part of the quad is clipped away
    cmd.clipH = 200;
    ui.commands = {cmd};
    renderer->SetUiSize(W, H);
    std::vector<uint8_t> px;
    int w, h;
    ASSERT_TRUE(Frame(px, w, h, &ui));
    // UI units are turned into frame pixels: on a drawable twice as dense sx and sy are 2, and UI
    // point (30, 50) is read at pixel (60, 100).
    float sx = float(w) / W, sy = float(h) / H;
    Rgba in = At(px, w, int(30 * sx), int(50 * sy));
    EXPECT_TRUE(LooksLike(in, {1, 0, 1, 1})) << in.r << " " << in.g << " " << in.b;
    Rgba clipped = At(px, w, int(90 * sx), int(50 * sy));
    EXPECT_FALSE(LooksLike(clipped, {1, 0, 1, 1}));
    EXPECT_EQ(renderer->stats().uiDrawCalls, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ScreenshotTest, AScaledSceneFillsTheFrameUnderAFullSizeUi) {
    const uint8_t magenta[4] = {255, 0, 255, 255};
    TextureId tex = renderer->CreateTexture(1, 1, magenta);
    DrawList2D ui;
    float x0 = 10, y0 = 10, x1 = 111, y1 = 111;
    ui.vertices = {{{x0, y0}, {0, 0}, Color::White()},
                   {{x1, y0}, {1, 0}, Color::White()},
                   {{x1, y1}, {1, 1}, Color::White()},
                   {{x0, y1}, {0, 1}, Color::White()}};
    ui.indices = {0, 1, 2, 0, 2, 3};
    ui.commands = {DrawCmd2D{tex, 0, 6}};
    renderer->SetUiSize(W, H);
    // Smallest first: a fresh frame target holds nothing a later frame could show instead.
    for (float scale : {0.3f, 0.5f, 1.f}) {
        renderer->SetSceneScale(scale);
        std::vector<uint8_t> px;
        int w, h;
        ASSERT_TRUE(Frame(px, w, h, &ui));
        EXPECT_EQ(renderer->sceneWidth(), std::lround(w * scale)) << scale;
        // The scene covers the whole frame, each thing where it stands at full size.
        Rgba body = AtWorld(px, w, h, dino->transform()->Find("Body")->position());
        EXPECT_TRUE(LooksLike(body, DINO)) << scale << ": " << body.r << " " << body.g << " " << body.b;
        Rgba grass = AtWorld(px, w, h, {-3, 0, 6});
        EXPECT_TRUE(LooksLike(grass, GROUND)) << scale;
        Rgba skyCorner = At(px, w, w - 2, 2);
        EXPECT_GT(skyCorner.b, 0.6f) << scale;
        // The UI is drawn at the frame's own pixels: its edge stays one pixel sharp.
        float sx = float(w) / W;
        int edge = int(x1 * sx), row = int(60 * float(h) / H);
        EXPECT_TRUE(LooksLike(At(px, w, edge - 2, row), {1, 0, 1, 1})) << scale;
        EXPECT_FALSE(LooksLike(At(px, w, edge + 2, row), {1, 0, 1, 1})) << scale;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(ScreenshotTest, WindowHandsEventsToTheCallbackAndTracksFocus) {
    // SDL copies the event into its queue, so the local may go out of scope right after the push.
    auto push = [](Uint8 windowEvent) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    };
    window->PollEvents(); // drain what the window system sent at creation
    int seen = 0;
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(window->PollEvents([&](const SDL_Event& e) { seen += e.type == SDL_WINDOWEVENT; }));
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(window->focusLost());
    EXPECT_FALSE(window->hasFocus());
    // A poll without focus events clears the focusLost edge, while hasFocus keeps its state until
    // focus is gained.
    window->PollEvents();
    EXPECT_FALSE(window->focusLost()); // one frame only
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->PollEvents();
    EXPECT_TRUE(window->focusGained());
    EXPECT_TRUE(window->hasFocus());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A quit event makes PollEvents return false; closeRequested still reports it afterwards.
    EXPECT_FALSE(window->PollEvents());
    EXPECT_TRUE(window->closeRequested());
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    EXPECT_GE(w, W); // high-DPI screens give more pixels, never fewer
    EXPECT_GE(h, H);
}

// Whichever of the two fails to compile, the other one is deleted as well.
TEST_F(ScreenshotTest, AShaderThatDoesNotCompileLeavesNoShaderObjectBehind) {
    const char* vs = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fs =
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    const char* broken = "#version 300 es\nvoid main() { not a shader }\n";
    struct Case {
        const char *vertex, *fragment;
    } cases[] = {{vs, broken}, {broken, fs}};
    for (const Case& c : cases) {
        // Names are handed out from the lowest free one: the shaders tried next are near it.
        GLuint probe = glCreateShader(GL_VERTEX_SHADER);
        glDeleteShader(probe);
        std::string error;
        EXPECT_EQ(LinkShaderProgram(c.vertex, c.fragment, error), 0u);
        EXPECT_FALSE(error.empty());
        // A shader marked for deletion but still attached to a living program also counts as a
        // shader for glIsShader, so a program left behind with its shaders shows up here too.
        for (GLuint id = probe; id < probe + 16; ++id)
            EXPECT_FALSE(glIsShader(id)) << "shader " << id << " was left behind";
    }
    // The good pair must link, which shows that both failures above came from the broken source
    // and not from its partner.
    std::string error;
    GLuint program = LinkShaderProgram(vs, fs, error);
    EXPECT_NE(program, 0u) << error;
    glDeleteProgram(program);
}

// Swaying cover bends with the game clock: a tall piece's top moves from frame to frame while
// its foot, and a piece that does not sway, stay where they are.
TEST_F(ScreenshotTest, SwayingCoverBendsAtTheTopAndKeepsItsFoot) {
    auto* env = world.CreateGameObject("Sky")->AddComponent<Environment>();
    auto layer = std::make_shared<GroundCoverLayer>();
    layer->owner = env->GetInstanceID();
    MeshData stalk; // a box standing on its origin, as cover pieces stand on their foot
    stalk.Append(*Meshes::Data(Meshes::Get("Box")), glm::translate(Mat4(1), Vec3(0, 0.5f, 0)));
    stalk.ComputeBounds();
    MeshId mesh = Meshes::Add("SwayTestStalk", std::move(stalk));
    auto piece = [](float x) {
        Mat4 m = glm::scale(glm::translate(Mat4(1), Vec3(x, 0, 3)), Vec3(0.3f, 3, 0.3f));
        return GroundCoverCell{{x, 1.5f, 3}, 4, {{m, Color(0.9f, 0.1f, 0.1f, 1)}}};
    };
    layer->batches = {{mesh, true, 0, 0.4f, {piece(-2)}}, {mesh, true, 0, 0, {piece(2)}}};
    GroundCover::Set(&world, layer);
    dino->SetActive(false);
    // Where the piece's red stands across the screen in the rows at height `y` near `x`.
    auto across = [&](const std::vector<uint8_t>& px, int w, int h, float x, float y) {
        Vec3 s = camera->WorldToScreenPoint({x, y, 3}, float(w), float(h));
        double sum = 0;
        int n = 0;
        for (int py = std::max(0, int(s.y) - 2); py < std::min(h, int(s.y) + 2); ++py)
            for (int pxl = std::max(0, int(s.x) - 40); pxl < std::min(w, int(s.x) + 40); ++pxl) {
                const uint8_t* c = &px[size_t(py * w + pxl) * 4];
                if (c[0] > 2 * c[1] + 20) sum += pxl, ++n;
            }
        return n ? sum / n : -1.0;
    };
    std::vector<uint8_t> first, later;
    int w = 0, h = 0;
    ASSERT_TRUE(Frame(first, w, h));
    for (int i = 0; i < 20; ++i)
        world.Frame(0.02f);
    ASSERT_TRUE(Frame(later, w, h));
    GroundCover::Clear(&world);
    for (float x : {-2.f, 2.f})
        for (float y : {0.1f, 2.8f})
            ASSERT_GT(across(first, w, h, x, y), 0) << x << " " << y;
    double top = std::abs(across(later, w, h, -2, 2.8f) - across(first, w, h, -2, 2.8f));
    double foot = std::abs(across(later, w, h, -2, 0.1f) - across(first, w, h, -2, 0.1f));
    EXPECT_GT(top, 3);                                                     // the top bent
    EXPECT_LT(foot, top / 5);                                              // the foot barely moved
    EXPECT_EQ(across(later, w, h, 2, 2.8f), across(first, w, h, 2, 2.8f)); // still piece
}
