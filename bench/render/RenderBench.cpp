// Frame cost of an arena fight: 50 fighters of eight primitives each on a ground plane, with
// blob shadows, a dust effect per fighter and a walking animation moving their legs.
// Windowed (GLES) when a display is available, and the headless plan for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/render/Effects.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {

// Crest and Eye name Head in the second column as their parent, and the other parts hang directly
// on the fighter. LegL and LegR must keep their names: WALK's curves find them by path, and the
// animator skips a curve whose target is missing, so a renamed leg would just stand still.
const ModelPart FIGHTER[] = {
    {"Body", "", "Capsule", {0, 1.2f, 0}, {1, 0.8f, 1.4f}, {90, 0, 0}, {0.9f, 0.5f, 0.2f, 1}, true},
    {"Neck", "", "Cylinder", {0, 1.8f, 0.6f}, {0.35f, 0.8f, 0.35f}, {-30, 0, 0}, {0.9f, 0.5f, 0.2f, 1}},
    {"Head", "", "Box", {0, 2.3f, 0.9f}, {0.5f, 0.45f, 0.8f}, {}, {0.9f, 0.5f, 0.2f, 1}},
    {"Crest", "Head", "Cone", {0, 0.8f, 0}, {0.6f, 0.8f, 0.6f}, {}, {0.2f, 0.3f, 0.9f, 1}},
    {"Tail", "", "Cone", {0, 1.1f, -1.4f}, {0.4f, 1.4f, 0.4f}, {-100, 0, 0}, {0.9f, 0.5f, 0.2f, 1}},
    {"LegL", "", "Cylinder", {-0.35f, 0.45f, 0}, {0.3f, 0.9f, 0.3f}, {}, {0.8f, 0.4f, 0.2f, 1}},
    {"LegR", "", "Cylinder", {0.35f, 0.45f, 0}, {0.3f, 0.9f, 0.3f}, {}, {0.8f, 0.4f, 0.2f, 1}},
    {"Eye", "Head", "Sphere", {0, 0.2f, 0.4f}, {0.3f, 0.2f, 0.2f}, {}, {0.05f, 0.05f, 0.05f, 1}},
};

// The legs swing in opposite phase between 30 and -30 degrees. The key at 0.6 repeats the key at
// 0, so the pose does not jump where the cycle wraps.
const char* WALK = R"({"states": [{"name": "walk", "length": 0.6, "curves": [
  {"path": "LegL", "property": "rotation", "keys": [[0, [30,0,0]], [0.3, [-30,0,0]], [0.6, [30,0,0]]]},
  {"path": "LegR", "property": "rotation", "keys": [[0, [-30,0,0]], [0.3, [30,0,0]], [0.6, [-30,0,0]]]}]}]})";

struct Arena {
    World world;
    // Parsed once and shared: each Animator keeps only a raw pointer to it, so it has to stay
    // alive for as long as the world is stepped.
    std::unique_ptr<AnimatorController> walk = AnimatorController::Parse(nlohmann::json::parse(WALK), "walk");
    std::vector<GameObject*> fighters;

    explicit Arena(int count) {
        RegisterRenderComponents();
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        // The camera looks 32 down and 32 forward, a 45 degree view of the crowd.
        cam->transform()->SetPosition({0, 32, -30});
        cam->transform()->LookAt({0, 0, 2});
        world.CreateGameObject("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({50, 30, 0});
        GameObject* ground = world.CreateGameObject("Ground");
        ground->transform()->SetLocalScale({6, 1, 6});
        auto* gr = ground->AddComponent<MeshRenderer>();
        gr->mesh = "Plane";
        gr->SetColor({0.35f, 0.6f, 0.25f, 1});
        for (int i = 0; i < count; ++i) {
            GameObject* f = BuildModel(world, "Fighter", FIGHTER);
            // Rows of ten, 3 units apart, with 4 units between rows; the integer division picks
            // the row. Fighter 23 is in column 3 of row 2, at x -4.5 and z 0. Fifty fighters end
            // at z 8, while 300 reach back to z 108.
            f->transform()->SetPosition({float(i % 10) * 3.f - 13.5f, 0, float(i / 10) * 4.f - 8.f});
            f->AddComponent<Animator>()->SetController(walk.get());
            auto* dust = f->AddComponent<ParticleSystem>();
            // Eight particles a second living 0.6 seconds keep about five alive per fighter.
            dust->rateOverTime = 8;
            dust->startLifetime = 0.6f;
            dust->startSpeed = 1;
            dust->startColor = {0.8f, 0.7f, 0.5f, 0.6f};
            dust->endColor = {0.8f, 0.7f, 0.5f, 0};
            fighters.push_back(f);
        }
    }
    // The turn is written before the frame runs, so that frame already sees it. The angle is 40
    // degrees per second plus 7 per index: at t 1.5 fighter 3 faces 81 degrees.
    void Step(float t) {
        // Everyone turns in place so transforms change every frame.
        for (size_t i = 0; i < fighters.size(); ++i)
            fighters[i]->transform()->SetEulerAngles({0, t * 40 + float(i) * 7, 0});
        world.Frame(1.f / 60.f);
    }
};

void BM_Frame50FightersWindowed(benchmark::State& state) {
    std::string error;
    WindowOptions o;
    // With vsync on, SwapBuffers would wait for the display, and the result would show the refresh
    // interval instead of the frame's cost.
    o.vsync = false;
    auto window = Window::Create(o, &error);
    if (!window) {
        state.SkipWithError(("no display: " + error).c_str());
        return;
    }
    // The window comes first because GL calls need its context. Locals are destroyed in reverse
    // order, so the renderer also goes before the window.
    auto renderer = GlRenderer::Create(&error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    int w, h;
    window->DrawableSize(w, h);
    renderer->SetViewport(w, h);
    Arena arena(50);
    float t = 0;
    for (auto _ : state) {
        window->PollEvents();
        arena.Step(t += 1.f / 60.f);
        renderer->Render(arena.world, nullptr);
        window->SwapBuffers();
    }
    // Read once after the loop, so these are the renderer's final figures and not averages over
    // the iterations.
    state.counters["drawCalls"] = renderer->stats().drawCalls;
    state.counters["instances"] = renderer->stats().instances;
    state.counters["triangles"] = renderer->stats().triangles;
}
BENCHMARK(BM_Frame50FightersWindowed)->Unit(benchmark::kMillisecond);

void BM_Frame50FightersHeadless(benchmark::State& state) {
    NullRenderer renderer;
    // The same scene and step as the windowed run, so the gap between the two is the cost of the
    // window, GL and the swap.
    Arena arena(50);
    float t = 0;
    for (auto _ : state) {
        arena.Step(t += 1.f / 60.f);
        renderer.Render(arena.world, nullptr);
    }
    state.counters["drawCalls"] = renderer.stats().drawCalls;
}
BENCHMARK(BM_Frame50FightersHeadless)->Unit(benchmark::kMillisecond);

// The planning side alone (gathering, culling, batching) for a crowded level.
void BM_Plan300FightersHeadless(benchmark::State& state) {
    NullRenderer renderer;
    Arena arena(300);
    // The world is never stepped here: animation and particle updates stay out of the time, and
    // each iteration plans the same still scene.
    for (auto _ : state)
        renderer.Render(arena.world, nullptr);
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["instances"] = renderer.stats().instances;
}
BENCHMARK(BM_Plan300FightersHeadless)->Unit(benchmark::kMillisecond);

} // namespace
