#include "app/GameApp.h"
#include "game/feel/Feel.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/Autoplay.h"
#include "app/Driver.h"
#include "app/Platform.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/GroundCover.h"
#include "engine/store/Prefs.h"
#include "game/Register.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"

#ifndef DINO_CONTENT_DIR
// Used when --content is not given; the build may define another path.
#define DINO_CONTENT_DIR "content"
#endif
#ifndef DINO_GENERATED_DIR
#define DINO_GENERATED_DIR "generated"
#endif

namespace app {

namespace {
constexpr const char* GAME_SCENE = "Scenes/Game";
}

GameApp::GameApp(Options options) : _options(std::move(options)) {}

// Covers callers that use Boot without Run, and a Boot that failed halfway. After Run has already
// shut down, the null checks in Shutdown make this second call do nothing.
GameApp::~GameApp() {
    Shutdown();
}

bool GameApp::Boot() {
    std::string content = _options.content.empty() ? DINO_CONTENT_DIR : _options.content;
    engine::Resources::SetRoots({content, DINO_GENERATED_DIR});
    engine::Random::InitState(_options.seedGiven
                                  ? _options.seed
                                  : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    _platform = std::make_unique<Platform>(_options);
    std::string error;
    if (!_platform->OpenSave(&error)) {
        engine::Debug::LogError(error);
        return false;
    }
    Morvane::Feel::SetEnabled(!_options.noFeel);
    engine::GroundCover::SetEnabled(!_options.noGroundCover);
    Morvane::MVConfig::Load();
    if (!_options.ads.empty()) Morvane::MVConfig::Current().adsMode = _options.ads;
    if (!_options.privacyPage.empty()) Morvane::MVConfig::Current().privacyPolicyUrl = _options.privacyPage;

    _world = std::make_unique<engine::World>();
    Morvane::RegisterGameComponents();
    if (!_platform->Start(*_world, &error)) {
        engine::Debug::LogError(error);
        return false;
    }
    // The hub before the first scene, then the game scene.
    Morvane::MVBootstrapper::ExecuteMVManager();
    if (!engine::InstantiateTemplate(GAME_SCENE))
        engine::Debug::LogError("The game scene '" + std::string(GAME_SCENE) + "' could not be loaded");
    if (_options.autoplay > 0) _autoplay = std::make_unique<Autoplay>(*this, _options.autoplay);
    return true;
}

void GameApp::Shutdown() {
    // Quit first (the quit and destroy steps may still write the store), then take the
    // subsystems out while the world still exists, then drop the world.
    if (_world && !_world->quitting()) _world->Quit();
    if (_platform) {
        _platform->Stop();
        _platform.reset();
    }
    _world.reset();
}

// Picks the seconds the world advances in one frame. Headless and fixed-step runs get exactly
// --dt, so game time does not depend on the machine's speed; other windowed runs get the real time
// since the previous call.
float GameApp::FrameTime() {
    if (_options.headless || _options.fixedStep || !_platform->windowed()) return float(_options.dt);
    using clock = std::chrono::steady_clock;
    // Initialised on the first call, so that call measures almost nothing. If the difference comes
    // out as zero, --dt is used in its place.
    static clock::time_point last = clock::now();
    clock::time_point now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    return dt > 0 ? dt : float(_options.dt);
}

void GameApp::Frame() {
    if (_platform->windowed() && !_platform->PumpEvents()) _quit = true;
    if (_autoplay) _autoplay->BeforeFrame();
    _world->Frame(FrameTime());
    // Retries a save that could not be written, and reads what other copies wrote.
    engine::Prefs::Tick();
    ++_frame;
    if (_platform->windowed()) _platform->Render(*_world);
    if (_autoplay && _autoplay->Done()) _quit = true;
}

bool GameApp::TakeScreenshot(const std::string& path, std::string* error) {
    return _platform->Screenshot(path, error);
}

// Answers one line for each non-empty input line until input ends or a quit is requested. No frame
// is run from this loop itself; time moves only when a command makes it.
int GameApp::RunDriver() {
    Driver driver(*this);
    std::string line;
    while (!_quit && std::getline(std::cin, line)) {
        if (line.empty()) continue;
        // Flushed at once, since the other end may wait for this answer before it sends its next
        // command.
        std::cout << driver.HandleLine(line) << "\n" << std::flush;
    }
    return _exitCode;
}

int GameApp::RunLoop() {
    while (!_quit) {
        Frame();
        if (_options.frames > 0 && _frame >= _options.frames) break;
        // Matters when --frames is 0: the picture is then taken after frame 1. With --frames 300
        // the line above already stops at frame 300, and with neither option the loop runs until a
        // quit.
        if (!_options.screenshot.empty() && _frame >= std::max(1, _options.frames)) break;
    }
    if (!_options.screenshot.empty()) {
        std::string error;
        if (!TakeScreenshot(_options.screenshot, &error)) {
            engine::Debug::LogError("screenshot: " + error);
            return 1;
        }
    }
    return _exitCode;
}

int GameApp::Run() {
    if (!Boot()) return 1;
    int code = _options.driver ? RunDriver() : RunLoop();
    // A failed bot run turns the exit code into 1 even when the loop itself ended normally.
    if (_autoplay && _autoplay->Failed()) code = 1;
    Shutdown();
    return code;
}

} // namespace app
