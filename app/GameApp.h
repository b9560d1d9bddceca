#pragma once
// The game process: boots the engine and the game scene, then runs the frame loop
// headless (fixed frame time), windowed, under the driver, or with the autoplay bot.
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/core/World.h"

namespace app {

class Driver;
class Autoplay;
class Platform;

class GameApp {
public:
    explicit GameApp(Options options);
    ~GameApp();

    int Run();
    // Boots the engine, the hub and the game scene (Run does this first). Benchmarks and
    // tools that drive frames themselves call it directly.
    bool Boot();

    // One frame of the game (input, simulation, render when windowed).
    void Frame();
    const Options& options() const { return _options; }
    engine::World& world() { return *_world; }
    Platform& platform() { return *_platform; }
    long frame() const { return _frame; }
    void RequestQuit() { _quit = true; }
    bool quitRequested() const { return _quit; }
    bool TakeScreenshot(const std::string& path, std::string* error);

private:
    void Shutdown();
    int RunLoop();
    int RunDriver();
    float FrameTime();

    Options _options;
    std::unique_ptr<Platform> _platform;
    std::unique_ptr<engine::World> _world;
    std::unique_ptr<Autoplay> _autoplay;
    long _frame = 0;
    bool _quit = false;
    int _exitCode = 0;
};

} // namespace app
