#include "app/web/WebBench.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

#include "app/GameApp.h"
#include "app/Scenario.h"

namespace {

// Simulation frames at the desktop's fixed 1/60 s, without drawing.
void SimulateFrames(app::GameApp& game, int frames) {
    for (int i = 0; i < frames; ++i)
        game.world().Frame(1.f / 60.f);
}

} // namespace

extern "C" {

// From the home screen into a level; 1 when the level plays.
EMSCRIPTEN_KEEPALIVE int dinoforge_bench_play() {
    app::GameApp* game = app::web::Game();
    return game && app::scenario::StartPlaying(*game) ? 1 : 0;
}

// Adds n computer dinosaurs and n/10 humans to the level; the dinosaurs made.
EMSCRIPTEN_KEEPALIVE int dinoforge_bench_crowd(int n) {
    app::GameApp* game = app::web::Game();
    return game ? app::scenario::SpawnCrowd(*game, n).dinos : 0;
}

// Plays `frames` frames of the level, then leaves it for the home screen and starts it
// again; 1 when it plays again. V8 first compiles the game with its baseline compiler and
// optimizes a function once it has run a while: after this the hot frames run optimized
// code, as they do on a phone a minute into play.
EMSCRIPTEN_KEEPALIVE int dinoforge_bench_warm_up(int frames) {
    app::GameApp* game = app::web::Game();
    if (!game) return 0;
    SimulateFrames(*game, frames);
    // Back opens the pause panel; its quit leaves the level.
    if (!app::scenario::Tap(*game, "bBack")) return 0;
    SimulateFrames(*game, 2);
    if (!app::scenario::Tap(*game, "bQuit") || !app::scenario::FramesUntil(*game, "Home", 300)) return 0;
    return app::scenario::StartPlaying(*game) ? 1 : 0;
}

// The median time of `frames` simulation frames at a fixed 1/60 s (no drawing), in ms,
// after 60 frames for the crowd to settle; the desktop's headless figure times the same.
EMSCRIPTEN_KEEPALIVE double dinoforge_bench_sim(int frames) {
    app::GameApp* game = app::web::Game();
    if (!game || frames < 1) return -1;
    SimulateFrames(*game, 60);
    std::vector<double> ms(static_cast<size_t>(frames));
    for (double& m : ms) {
        double a = emscripten_get_now();
        SimulateFrames(*game, 1);
        m = emscripten_get_now() - a;
    }
    std::nth_element(ms.begin(), ms.begin() + frames / 2, ms.end());
    return ms[size_t(frames / 2)];
}

} // extern "C"
