#pragma once
// Everything the game process owns besides the world: the save store, the window and
// renderer (or their null versions), and the engine subsystems hooked into the frame.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/Options.h"
#include "engine/core/World.h"

namespace engine {
class Renderer;
}

namespace app {

class Platform {
public:
    explicit Platform(const Options& options);
    ~Platform();

    // Opens the save folder and the store; false (with a message) if the folder cannot be made.
    bool OpenSave(std::string* error);
    // Hooks the subsystems into the world and registers the engine's component types.
    bool Start(engine::World& world, std::string* error);
    void Stop();

    // Window side: polls events, false once the window was closed.
    bool PumpEvents();
    void Render(engine::World& world);
    bool windowed() const;
    bool Screenshot(const std::string& path, std::string* error);
    // Null before Start.
    engine::Renderer* renderer();
    // The pixels of a frame: the drawable (and its pixels per window point) and the share the
    // 3D scene is drawn at; the driver's state shows them.
    nlohmann::json DisplayState() const;

    // Injected input (driver and bot), through the same path as real touches.
    bool Tap(const nlohmann::json& cmd, std::string* error);
    bool Touch(const nlohmann::json& cmd, std::string* error);
    // A key going down or up, by its SDL name ("W", "Up", "Escape", "Space", "Left Shift").
    bool Key(const nlohmann::json& cmd, std::string* error);
    void Pointer(int phase, float x, float y, int finger);

    const std::string& saveDir() const { return _saveDir; }

private:
    void StartServices(engine::World& world);
    void StartLanguage();
    struct Impl;
    std::unique_ptr<Impl> _impl;
    const Options& _options;
    std::string _saveDir;
};

} // namespace app
