#include "app/Autoplay.h"

#include <cmath>
#include <iostream>

#include "app/GameApp.h"
#include "app/Platform.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "game/DriverState.h"

namespace app {

using Json = nlohmann::json;

namespace {
constexpr const char* FOE_TYPES[] = {"EnemyDino", "Boss", "EnemyHuman"};
constexpr int STICK_FINGER = 0;
constexpr int TAP_FINGER = 1;
constexpr float STICK_RADIUS = 160.f;  // pixels of drag for a full deflection
constexpr float CAST_RANGE = 14.f;     // world units
constexpr long CAST_INTERVAL = 20;     // frames between cast attempts
constexpr long SCREEN_SETTLE = 12;     // frames a screen is shown before the bot presses on
constexpr float GAME_TIME_LIMIT = 600; // seconds of game time before a game counts as stuck

float HpOf(engine::Component* c) {
    for (const char* field : {"_currentHp", "_life", "life", "currentLife"}) {
        bool found = false;
        Json v = engine::ReadField(*c, field, &found);
        if (found && v.is_number()) return v.get<float>();
    }
    return 1.f; // no health field: counts as alive
}
} // namespace

Autoplay::Autoplay(GameApp& app, int games) : _app(app), _games(games) {}

void Autoplay::BeforeFrame() {
    Json state = Morvane::DescribeGameState();
    std::string s = state["state"].get<std::string>();
    if (s != _lastState) {
        if (s == "Playing") {
            _kills = 0;
            _gameStart = engine::Time::time();
            _level = state["level"].get<int>();
            _map = state["map"].get<std::string>();
        }
        if (_lastState == "Playing" && (s == "Win" || s == "Lose"))
            Report(state, s == "Win" ? "win" : "lose");
        _lastState = s;
        _stateSince = _app.frame();
        ReleaseStick();
    }
    if (s == "Playing") _kills = state["kills"].get<int>();
    if (Done()) return;
    if (s == "Home")
        OnHome();
    else if (s == "Playing")
        OnPlaying(state);
    else if (s == "Win" || s == "Lose")
        OnEnd(state);
}

void Autoplay::Report(const Json&, const std::string& result) {
    // The game clears its counters as it ends: the kills are the last ones seen in play.
    Json line{{"game", _finished},
              {"level", _level},
              {"map", _map},
              {"result", result},
              {"seconds", engine::Time::time() - _gameStart},
              {"kills", _kills}};
    std::cout << line.dump() << "\n" << std::flush;
    ++_finished;
}

bool Autoplay::TapButton(const char* name) {
    Json cmd{{"name", name}, {"finger", TAP_FINGER}};
    std::string error;
    return _app.platform().Tap(cmd, &error);
}

void Autoplay::OnHome() {
    if (_app.frame() - _stateSince < SCREEN_SETTLE) return;
    if ((_app.frame() - _stateSince) % SCREEN_SETTLE != 0) return;
    // A bonus offer covers the home screen from the second level on: the bot declines it.
    if (TapButton("bNoThanks")) return;
    TapButton("bPlay");
}

void Autoplay::OnEnd(const Json&) {
    if (_app.frame() - _stateSince < SCREEN_SETTLE) return;
    if ((_app.frame() - _stateSince) % SCREEN_SETTLE != 0) return;
    // Whichever of the end screens' buttons is showing.
    for (const char* b : {"bNext", "bRetry", "bLose", "bClaim", "bContinue", "bNoThanks"})
        if (TapButton(b)) return;
}

engine::GameObject* Autoplay::NearestFoe(const engine::Vec3& from, float* distance) const {
    engine::GameObject* best = nullptr;
    float bestD = 1e30f;
    for (const char* type : FOE_TYPES) {
        const engine::ComponentType* t = engine::ComponentRegistry::Find(type);
        if (!t) continue;
        for (engine::Component* c : _app.world().FindObjectsOfType<engine::Component>()) {
            if (!t->isInstance(c) || HpOf(c) <= 0) continue;
            float d = engine::Distance(from, c->transform()->position());
            if (d < bestD) {
                bestD = d;
                best = c->gameObject();
            }
        }
    }
    *distance = bestD;
    return best;
}

void Autoplay::OnPlaying(const Json& state) {
    if (engine::Time::time() - _gameStart > GAME_TIME_LIMIT) {
        engine::Debug::LogError("autoplay: game " + std::to_string(_finished) + " on " + _map +
                                " did not end after " + std::to_string(int(GAME_TIME_LIMIT)) + " s");
        _failed = true;
        return;
    }
    const Json& p = state["player"];
    if (!p.contains("position")) return;
    engine::Vec3 pos(p["position"][0].get<float>(), p["position"][1].get<float>(),
                     p["position"][2].get<float>());
    float dist = 0;
    engine::GameObject* foe = NearestFoe(pos, &dist);
    if (!foe) {
        ReleaseStick();
        return;
    }
    engine::Vec3 d = foe->transform()->position() - pos;
    d.y = 0;
    if (dist > CAST_RANGE * 0.5f)
        Steer(d);
    else
        ReleaseStick();
    if (dist < CAST_RANGE && _app.frame() - _lastCast >= CAST_INTERVAL) {
        _lastCast = _app.frame();
        // Tapping a button on cooldown does nothing: the bot just tries both.
        if (!TapButton("bSpell1"))
            TapButton("bSpell2");
        else
            TapButton("bSpell2");
    }
}

void Autoplay::Steer(const engine::Vec3& worldDir) {
    // The stick maps to the ground along the camera's right and forward: invert that.
    engine::Vec3 fwd(0, 0, 1), right(1, 0, 0);
    for (const char* camType : {"Cam", "Camera"}) {
        const engine::ComponentType* t = engine::ComponentRegistry::Find(camType);
        if (!t) continue;
        for (engine::Component* c : _app.world().FindObjectsOfType<engine::Component>())
            if (t->isInstance(c)) {
                fwd = c->transform()->forward();
                right = c->transform()->right();
                break;
            }
        break;
    }
    fwd.y = right.y = 0;
    if (glm::length(fwd) > 1e-4f) fwd = glm::normalize(fwd);
    if (glm::length(right) > 1e-4f) right = glm::normalize(right);
    engine::Vec2 stick(glm::dot(worldDir, right), glm::dot(worldDir, fwd));
    if (glm::length(stick) < 1e-4f) return;
    stick = glm::normalize(stick);
    float w = float(engine::Screen::width()), h = float(engine::Screen::height());
    if (!_stickDown) {
        _stickOrigin = {w * 0.5f, h * 0.72f};
        _app.platform().Pointer(0, _stickOrigin.x, _stickOrigin.y, STICK_FINGER);
        _stickDown = true;
    }
    // Screen pixels grow downwards; the stick's y grows upwards.
    _app.platform().Pointer(1, _stickOrigin.x + stick.x * STICK_RADIUS,
                            _stickOrigin.y - stick.y * STICK_RADIUS, STICK_FINGER);
}

void Autoplay::ReleaseStick() {
    if (!_stickDown) return;
    _app.platform().Pointer(2, _stickOrigin.x, _stickOrigin.y, STICK_FINGER);
    _stickDown = false;
}

} // namespace app
