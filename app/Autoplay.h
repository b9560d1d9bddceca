#pragma once
// The autoplay bot: plays through injected touches only, like a person would. It reads what
// a player sees (foes, their reach, the spell buttons' cooldowns, the markers of telegraphed
// attacks, the heal pickups), picks a move with DecideMove and drives the joystick and the
// spell buttons. It presses play on the home screen and the buttons of the win and lose
// screens. One JSON line per finished game goes to stdout. Its play depends only on the game,
// so a given --seed always plays the same games.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace app {

class GameApp;

// What the bot sees of a level in one frame, and what it does about it.
struct BotView {
    struct Foe {
        engine::Vec3 position{0};
        float reach = 7;      // the distance it strikes from
        float radius = 1;     // body radius: spells hit the body, not its centre
        bool needed = true;   // counts toward the win (summoned ones do not)
        bool resting = false; // recovering from its last strike
    };
    // A telegraphed strike: a box on the ground (centre, axes and half extents along them)
    // or, when halfRight is 0, a disc of `radius` around the centre.
    struct Hazard {
        engine::Vec3 centre{0};
        engine::Vec3 right{1, 0, 0};
        engine::Vec3 forward{0, 0, 1};
        float halfRight = 0, halfForward = 0, radius = 0;
    };
    engine::Vec3 self{0};
    engine::Vec3 facing{0, 0, 1};
    float health = 1; // fraction of the maximum
    bool spellReady[2] = {false, false};
    std::vector<Foe> foes;
    std::vector<Hazard> hazards;
    std::vector<engine::Vec3> heals;
};

struct BotMove {
    engine::Vec3 direction{0}; // on the ground; zero: let go of the stick
    bool cast[2] = {false, false};
    bool fleeing = false;
};

// The bot's tactics: dodge telegraphed strikes, fetch a heal when hurt, close in and cast
// when a spell is ready, and otherwise keep just out of the foes' reach until one is.
BotMove DecideMove(const BotView& view);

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
    BotView Look(const nlohmann::json& state) const;
    engine::Vec3 Unstick(const BotView& view, const BotMove& move);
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
    // Stuck while fleeing (against a wall): the flight turns for a while.
    engine::Vec3 _checkPos{0};
    long _checkFrame = 0;
    long _turnUntil = 0;
    int _turnSide = 1;
};

} // namespace app
