// Whole-game figures, headless: the simulation frame with N computer dinosaurs fighting and
// wandering (plus a tenth as many humans), the render planning of that frame, start-up to the first home
// frame, and the switch from a win to the next level's home frame. Prints one JSON object; bench/run turns
// the medians into BENCH lines.
//
//   dino_game_bench sim N FRAMES   -> {"ms_per_frame": ..., "p95": ...}
//   dino_game_bench switch ROUNDS [WIN_SCREEN_MS] -> {"level_switch_ms": ...}
//   dino_game_bench startup        -> {"startup_ms": ...}
//   dino_game_bench plan N FRAMES [batches] -> {"render_plan_us_per_frame": ..., "draw_calls": ...,
//                                  "triangles": ...}; `batches` lists the frame's batches on stderr
//   dino_game_bench render N FRAMES -> {"game_render_ms_per_frame": ...}: whole windowed frames of
//                                  the game scene (a display is needed: run it under xvfb-run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/Scenario.h"
#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"

namespace {

using app::scenario::FramesUntil;
using app::scenario::StartPlaying;
using app::scenario::State;
using app::scenario::Tap;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

app::Options BenchOptions() {
    app::Options o;
    o.headless = true;
    o.seed = 11;
    o.seedGiven = true;
    o.ads = "instant";
    o.dataDir =
        (std::filesystem::temp_directory_path() / ("dino_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(o.dataDir);
    return o;
}

// The timed frames go through here, so an instruction profiler can count them alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame(app::GameApp& game) {
    game.Frame();
}

// A level in play with n computer dinosaurs (and a tenth as many humans) wandering and
// fighting; the user's dinosaur stays in the fight but cannot die, so the level keeps playing.
bool StartCrowd(app::GameApp& game, int n, app::scenario::Crowd& crowd) {
    if (!game.Boot() || !StartPlaying(game)) {
        std::fprintf(stderr, "bench: the game did not reach play\n");
        return false;
    }
    crowd = app::scenario::SpawnCrowd(game, n);
    for (int i = 0; i < 60; ++i)
        game.Frame(); // agents settle, sight volumes fill
    return true;
}

// The time of each of `frames` measured frames, in ms.
std::vector<double> TimeFrames(app::GameApp& game, int frames) {
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        auto a = Clock::now();
        MeasuredFrame(game);
        ms.push_back(Ms(a, Clock::now()));
    }
    return ms;
}

int Sim(int n, int frames) {
    app::GameApp game(BenchOptions());
    app::scenario::Crowd crowd;
    if (!StartCrowd(game, n, crowd)) return 1;
    const std::vector<double> ms = TimeFrames(game, frames);
    Json out{{"dinos", crowd.dinos},
             {"humans", crowd.humans},
             {"ms_per_frame", Median(ms)},
             {"p95", Percentile(ms, 0.95)}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

// Lists the batches of the game camera's frame on stderr: mesh, instances, passes.
void PrintBatches(engine::World& world, engine::Renderer& renderer) {
    engine::Camera* cam = engine::Renderer::ScreenCamera(world);
    if (!cam) return;
    engine::TextureSource tex;
    tex.byPath = [&](const std::string& p) { return renderer.LoadTexture(p); };
    engine::SceneView view;
    engine::BuildSceneView(world, *cam, 540.f / 1170.f, nullptr, tex, view);
    auto print = [](const char* list, const engine::Batch& b) {
        std::fprintf(stderr, "%s %-28s x%-4zu%s%s%s\n", list, engine::Meshes::Name(b.key.mesh).c_str(),
                     b.instances.size(), b.key.castShadow ? " shadow" : "", b.key.outline ? " outline" : "",
                     b.key.texture ? " textured" : "");
    };
    for (const engine::Batch& b : view.opaque)
        print("opaque ", b);
    for (const engine::Batch& b : view.blended)
        print("blended", b);
}

// The renderer's planning of one frame of the game camera (gathering, culling, batching),
// without GL: what the frame costs before a single draw goes out. `batches`: the last
// frame's batches are listed on stderr.
int Plan(int n, int frames, bool batches) {
    app::GameApp game(BenchOptions());
    app::scenario::Crowd crowd;
    if (!StartCrowd(game, n, crowd)) return 1;
    engine::NullRenderer renderer;
    renderer.SetViewport(540, 1170);
    std::vector<double> us;
    us.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        if (i % 10 == 0) game.Frame(); // the crowd moves now and then
        auto a = Clock::now();
        renderer.Render(game.world(), nullptr);
        us.push_back(Ms(a, Clock::now()) * 1000);
    }
    if (batches) PrintBatches(game.world(), renderer);
    const engine::FrameStats& s = renderer.stats();
    Json out{{"dinos", crowd.dinos},
             {"render_plan_us_per_frame", Median(us)},
             {"draw_calls", s.drawCalls},
             {"shadow_draw_calls", s.shadowDrawCalls},
             {"outline_draw_calls", s.outlineDrawCalls},
             {"sky_draw_calls", s.skyDrawCalls},
             {"triangles", s.triangles}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

// winScreenMs: how long (real time) the win screen shows before the tap, as a player would
// see it; 0 taps as soon as a button shows.
int Switch(int rounds, int winScreenMs) {
    app::GameApp game(BenchOptions());
    if (!game.Boot()) return 1;
    std::vector<double> ms;
    const char* stop = nullptr;
    for (int r = 0; r < rounds && !stop; ++r) {
        if (!StartPlaying(game) && (stop = "the level did not start")) break;
        for (engine::Component* g : game.world().FindComponentsByTypeName("Game")) {
            const engine::MethodFn* win = engine::ComponentRegistry::FindMethod("Game", "Win");
            if (win) (*win)(*g, Json::array());
        }
        if (!FramesUntil(game, "Win", 10) && (stop = "no win")) break;
        for (auto shown = Clock::now(); Ms(shown, Clock::now()) < winScreenMs;) {
            game.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        // The win screen's buttons show after its animations: the switch starts at the tap.
        Clock::time_point a;
        bool tapped = false;
        for (int i = 0; i < 600 && !tapped; ++i) {
            a = Clock::now();
            for (const char* b : {"bNext", "bLose", "bClaim", "bContinue", "bNoThanks"})
                if ((tapped = Tap(game, b))) break;
            if (!tapped) game.Frame();
        }
        if (!tapped && (stop = "no button on the win screen")) break;
        if (!FramesUntil(game, "Home", 30) && (stop = "no home screen after the win")) break;
        game.Frame(); // the next level's first home frame
        ms.push_back(Ms(a, Clock::now()));
    }
    if (stop)
        std::fprintf(stderr, "bench: round %zu stopped: %s (state %s)\n", ms.size() + 1, stop,
                     State().c_str());
    if (ms.empty()) {
        std::fprintf(stderr, "bench: no level switch completed\n");
        return 1;
    }
    std::printf("%s\n", Json{{"level_switch_ms", Median(ms)}, {"rounds", ms.size()}}.dump().c_str());
    return 0;
}

// Whole frames of the real game scene in a phone-sized window (simulation, drawing and the
// buffer swap), every frame one fixed step of game time.
int Render(int n, int frames) {
    app::Options o = BenchOptions();
    o.headless = false;
    o.fixedStep = true;
    o.noSound = true;
    app::GameApp game(o);
    app::scenario::Crowd crowd;
    if (!StartCrowd(game, n, crowd)) return 1;
    const std::vector<double> ms = TimeFrames(game, frames);
    Json out{{"dinos", crowd.dinos}, {"game_render_ms_per_frame", Median(ms)}, {"p95", Percentile(ms, 0.95)}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

int Startup() {
    auto a = Clock::now();
    app::GameApp game(BenchOptions());
    if (!game.Boot()) return 1;
    game.Frame();
    if (!FramesUntil(game, "Home", 5)) return 1;
    std::printf("%s\n", Json{{"startup_ms", Ms(a, Clock::now())}}.dump().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    engine::Debug::SetPrintLevel(engine::LogLevel::Error);
    std::string mode = argc > 1 ? argv[1] : "sim";
    if (mode == "sim") return Sim(argc > 2 ? std::atoi(argv[2]) : 100, argc > 3 ? std::atoi(argv[3]) : 300);
    if (mode == "switch") return Switch(argc > 2 ? std::atoi(argv[2]) : 5, argc > 3 ? std::atoi(argv[3]) : 0);
    if (mode == "startup") return Startup();
    if (mode == "render")
        return Render(argc > 2 ? std::atoi(argv[2]) : 50, argc > 3 ? std::atoi(argv[3]) : 240);
    if (mode == "plan")
        return Plan(argc > 2 ? std::atoi(argv[2]) : 50, argc > 3 ? std::atoi(argv[3]) : 600,
                    argc > 4 && std::string(argv[4]) == "batches");
    std::fprintf(stderr, "usage: dino_game_bench sim N FRAMES | switch ROUNDS [WIN_SCREEN_MS] | startup | "
                         "plan N FRAMES [batches]\n");
    return 2;
}
