#pragma once
// The autoplay bot: plays through injected touches only, like a person would. It steers the
// joystick toward the nearest foe, casts its spells when they are ready and a foe is near,
// presses play on the home screen and the buttons of the win and lose screens. One JSON line
// per finished game goes to stdout.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace app {

class GameApp;

class Autoplay {
public:
    Autoplay(GameApp& app, int games);
    void BeforeFrame();
    bool Done() const { return _finished >= _games || _failed; }
    bool Failed() const { return _failed; }

private:
    void OnHome();
    void OnPlaying(const nlohmann::json& state);
    void OnEnd(const nlohmann::json& state);
    void Report(const nlohmann::json& state, const std::string& result);
    bool TapButton(const char* name);
    engine::GameObject* NearestFoe(const engine::Vec3& from, float* distance) const;
    void Steer(const engine::Vec3& worldDir);
    void ReleaseStick();

    GameApp& _app;
    int _games;
    int _finished = 0;
    bool _failed = false;
    std::string _lastState;
    long _stateSince = 0; // frame the current state began
    float _gameStart = 0;
    int _level = 0;
    std::string _map;
    bool _stickDown = false;
    engine::Vec2 _stickOrigin{0};
    long _lastCast = 0;
    int _kills = 0;
};

} // namespace app
