#pragma once
// The driver: one JSON command per line in, one JSON answer line out. This is how
// end-to-end tests, soak runs, benchmarks and testers play the real game.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace app {

class GameApp;

class Driver {
public:
    // The most frames one step runs: a minute of play at 60 frames a second. The driver
    // answers nothing while a step runs, so a longer run is several steps.
    static constexpr int MAX_STEP_FRAMES = 3600;

    explicit Driver(GameApp& app) : _app(app) {}
    // Answers one line; never throws. A malformed line or an unknown command answers
    // {"ok":false,"error":"..."} and the game carries on.
    nlohmann::json Handle(const std::string& line);
    // Handle, written as the one line the driver answers. Text from the command that is not
    // valid UTF-8 (echoed in an error) is replaced, so the answer can always be written.
    std::string HandleLine(const std::string& line);
    // What the platform adds to the save's status in "state" (the browser: persistent storage).
    std::function<void(nlohmann::json&)> describeSave;

private:
    nlohmann::json Dispatch(const nlohmann::json& cmd);
    nlohmann::json Step(const nlohmann::json& cmd);
    nlohmann::json Objects(const nlohmann::json& cmd);
    nlohmann::json TimeScale(const nlohmann::json& cmd);
    nlohmann::json SetActive(const nlohmann::json& cmd);
    nlohmann::json Place(const nlohmann::json& cmd);
    nlohmann::json GetField(const nlohmann::json& cmd);
    nlohmann::json SetField(const nlohmann::json& cmd);
    nlohmann::json Call(const nlohmann::json& cmd);
    nlohmann::json Tap(const nlohmann::json& cmd);
    nlohmann::json Touch(const nlohmann::json& cmd);
    nlohmann::json Key(const nlohmann::json& cmd);
    nlohmann::json Prefs();
    nlohmann::json PrefsSet(const nlohmann::json& cmd);
    nlohmann::json Log();
    nlohmann::json Screenshot(const nlohmann::json& cmd);

    GameApp& _app;
};

} // namespace app
