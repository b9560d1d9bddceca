#include "app/Autoplay.h"

#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/Platform.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/DriverState.h"
#include "game/combat/Boss.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/IADino.h"
#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/spells/BossSpellWithPrevisu.h"
#include "game/widgets/ButtonCooldown.h"

namespace app {

using Json = nlohmann::json;

namespace {
constexpr int STICK_FINGER = 0;
constexpr int TAP_FINGER = 1;
constexpr float STICK_RADIUS = 160.f;  // pixels of drag for a full deflection
constexpr long CAST_INTERVAL = 6;      // frames between presses, so a press is seen before the next
constexpr long SCREEN_SETTLE = 12;     // frames a screen is shown before the bot presses on
constexpr float GAME_TIME_LIMIT = 600; // seconds of game time before a game counts as stuck
// Tactics, in world units.
constexpr float CAST_GAP = 3.5f;      // from a foe's body: a slam and a bite both land from here
constexpr float FACING_DOT = 0.8f;    // facing this well, a strike ahead lands
constexpr float SAFE_MARGIN = 3.f;    // kept beyond a foe's reach while both spells cool down
constexpr float HAZARD_MARGIN = 1.5f; // the dinosaur's own girth around a telegraphed strike
constexpr float LOW_HEALTH = 0.45f;   // below this a heal pickup is worth the detour
constexpr float HEAL_DETOUR = 60.f;   // heals farther than this are not
constexpr float BOSS_REACH = 9.f;
constexpr float BOSS_RADIUS = 3.4f;
constexpr long STUCK_FRAMES = 20;      // a flight is checked for headway this often
constexpr float STUCK_DISTANCE = 1.5f; // less than this over STUCK_FRAMES is no headway
constexpr long TURN_FRAMES = 45;

// The ground box of a telegraphed strike from its trigger volume, or the disc a meteor falls on.
void AddHazard(BotView& v, Morvane::BossSpellWithPrevisu& spell, engine::GameObject& marker) {
    if (dynamic_cast<Morvane::MeteoriteProjectile*>(&spell)) {
        BotView::Hazard h;
        h.centre = marker.transform()->position();
        h.radius = Morvane::MeteoriteProjectile::IMPACT_RADIUS;
        v.hazards.push_back(h);
        return;
    }
    auto* box = spell.gameObject()->GetComponent<engine::BoxCollider>();
    if (!box) return;
    engine::Transform* t = spell.transform();
    BotView::Hazard h;
    h.centre = t->TransformPoint(box->center);
    engine::Vec3 r = t->TransformPoint(box->center + engine::Vec3(box->size.x * 0.5f, 0, 0)) - h.centre;
    engine::Vec3 f = t->TransformPoint(box->center + engine::Vec3(0, 0, box->size.z * 0.5f)) - h.centre;
    r.y = f.y = 0;
    h.halfRight = glm::length(r);
    h.halfForward = glm::length(f);
    if (h.halfRight <= 0 || h.halfForward <= 0) return;
    h.right = r / h.halfRight;
    h.forward = f / h.halfForward;
    v.hazards.push_back(h);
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

namespace {

engine::Vec3 Ground(engine::Vec3 v) {
    v.y = 0;
    return v;
}

engine::Vec3 Unit(const engine::Vec3& v) {
    engine::Vec3 g = Ground(v);
    float l = glm::length(g);
    return l > 1e-4f ? g / l : engine::Vec3(0);
}

// The way out of the first telegraphed strike the bot stands in: sideways out of a box (to
// the nearer side), straight out of a disc.
bool EscapeHazard(const BotView& view, engine::Vec3* dir) {
    for (const BotView::Hazard& h : view.hazards) {
        engine::Vec3 d = Ground(view.self - h.centre);
        if (h.halfRight > 0) {
            float x = glm::dot(d, h.right), z = glm::dot(d, h.forward);
            if (std::abs(x) >= h.halfRight + HAZARD_MARGIN || std::abs(z) >= h.halfForward + HAZARD_MARGIN)
                continue;
            *dir = h.right * (x >= 0 ? 1.f : -1.f);
            return true;
        }
        if (glm::length(d) >= h.radius + HAZARD_MARGIN) continue;
        *dir = glm::length(d) > 1e-3f ? Unit(d) : h.right;
        return true;
    }
    return false;
}

float Gap(const BotView& view, const BotView::Foe& f) {
    return glm::length(Ground(f.position - view.self)) - f.radius;
}

// The foe to fight: one already within casting distance, else the nearest one the win needs.
const BotView::Foe* PickTarget(const BotView& view) {
    const BotView::Foe* nearest = nullptr;
    const BotView::Foe* needed = nullptr;
    for (const BotView::Foe& f : view.foes) {
        if (!nearest || Gap(view, f) < Gap(view, *nearest)) nearest = &f;
        if (f.needed && (!needed || Gap(view, f) < Gap(view, *needed))) needed = &f;
    }
    if (nearest && Gap(view, *nearest) <= CAST_GAP) return nearest;
    return needed ? needed : nearest;
}

// Away from every foe whose reach the bot is in or about to be in, the nearest weighing most.
engine::Vec3 FleeDirection(const BotView& view) {
    engine::Vec3 away(0);
    for (const BotView::Foe& f : view.foes) {
        engine::Vec3 d = Ground(view.self - f.position);
        float dist = glm::length(d);
        if (dist >= f.reach + f.radius + SAFE_MARGIN) continue;
        away += dist > 1e-3f ? d / (dist * dist) : engine::Vec3(1, 0, 0);
    }
    return Unit(away);
}

const engine::Vec3* NearestHeal(const BotView& view) {
    const engine::Vec3* best = nullptr;
    float bestD = HEAL_DETOUR;
    for (const engine::Vec3& h : view.heals) {
        float d = glm::length(Ground(h - view.self));
        if (d < bestD) {
            bestD = d;
            best = &h;
        }
    }
    return best;
}

} // namespace

BotMove DecideMove(const BotView& view) {
    BotMove m;
    if (EscapeHazard(view, &m.direction)) return m;
    const BotView::Foe* target = PickTarget(view);
    if (!target) return m;
    const engine::Vec3 toTarget = Unit(target->position - view.self);
    const float gap = Gap(view, *target);
    const bool ready = view.spellReady[0] || view.spellReady[1];
    const engine::Vec3* heal = view.health < LOW_HEALTH ? NearestHeal(view) : nullptr;
    if (heal) {
        m.direction = Unit(*heal - view.self);
        for (int i = 0; i < 2; ++i)
            m.cast[i] = view.spellReady[i] && gap <= CAST_GAP;
        return m;
    }
    if (ready) {
        // Close in; once near, turn to face the foe (a bite lands ahead) and strike standing.
        if (gap > CAST_GAP || glm::dot(Unit(view.facing), toTarget) < FACING_DOT) {
            m.direction = toTarget;
            if (gap <= CAST_GAP * 0.5f) m.direction = toTarget * 0.3f; // turn on the spot
            return m;
        }
        for (int i = 0; i < 2; ++i)
            m.cast[i] = view.spellReady[i];
        return m;
    }
    // Both spells cool down: stay out of reach, and drift back when the fight is far away.
    m.direction = FleeDirection(view);
    m.fleeing = glm::length(m.direction) > 0;
    if (!m.fleeing && gap > target->reach + SAFE_MARGIN * 2) m.direction = toTarget;
    return m;
}

BotView Autoplay::Look(const Json& state) const {
    BotView v;
    const Json& p = state["player"];
    v.self = engine::Vec3(p["position"][0].get<float>(), p["position"][1].get<float>(),
                          p["position"][2].get<float>());
    float maxHp = p.value("maxHp", 0.f);
    v.health = maxHp > 0 ? p.value("hp", 0.f) / maxHp : 1.f;
    engine::World& w = _app.world();
    for (Morvane::Player* pl : w.FindObjectsOfType<Morvane::Player>())
        v.facing = pl->transform()->forward();
    for (int i = 0; i < 2; ++i)
        for (engine::GameObject* go : w.FindAllByName(i == 0 ? "bSpell1" : "bSpell2"))
            if (auto* cd = go->GetComponent<Morvane::ButtonCooldown>(); cd && go->activeInHierarchy())
                v.spellReady[i] = !cd->coolingDown();
    for (Morvane::EnemyDino* d : w.FindObjectsOfType<Morvane::EnemyDino>()) {
        if (d->CurrentHp() <= 0) continue;
        float scale = d->transform()->localScale().x;
        v.foes.push_back({d->transform()->position(), scale / 1.15f * 8.f, scale, !d->IsAnInvocation()});
    }
    for (Morvane::Boss* b : w.FindObjectsOfType<Morvane::Boss>())
        if (b->CurrentHp() > 0) v.foes.push_back({b->transform()->position(), BOSS_REACH, BOSS_RADIUS, true});
    for (Morvane::BossSpellWithPrevisu* s : w.FindObjectsOfType<Morvane::BossSpellWithPrevisu>())
        if (engine::GameObject* marker = s->previsu()) AddHazard(v, *s, *marker);
    for (Morvane::PowerUp* pu : w.FindObjectsOfType<Morvane::PowerUp>())
        if (pu->IsActive() && dynamic_cast<Morvane::BuffHeal*>(pu->effect()))
            v.heals.push_back(pu->transform()->position());
    return v;
}

void Autoplay::OnPlaying(const Json& state) {
    if (engine::Time::time() - _gameStart > GAME_TIME_LIMIT) {
        engine::Debug::LogError("autoplay: game " + std::to_string(_finished) + " on " + _map +
                                " did not end after " + std::to_string(int(GAME_TIME_LIMIT)) + " s");
        _failed = true;
        return;
    }
    if (!state["player"].contains("position")) return;
    BotView view = Look(state);
    BotMove move = DecideMove(view);
    engine::Vec3 dir = Unstick(view, move);
    if (glm::length(dir) > 1e-4f)
        Steer(dir);
    else
        ReleaseStick();
    if ((move.cast[0] || move.cast[1]) && _app.frame() - _lastCast >= CAST_INTERVAL) {
        _lastCast = _app.frame();
        if (move.cast[0]) TapButton("bSpell1");
        if (move.cast[1]) TapButton("bSpell2");
    }
}

// A flight that makes no headway (a wall, a corner) turns a quarter for a while, to each side
// in turn.
engine::Vec3 Autoplay::Unstick(const BotView& view, const BotMove& move) {
    const long now = _app.frame();
    if (!move.fleeing) {
        _checkFrame = now;
        _checkPos = view.self;
        return move.direction;
    }
    if (now - _checkFrame >= STUCK_FRAMES) {
        if (glm::length(Ground(view.self - _checkPos)) < STUCK_DISTANCE && now >= _turnUntil) {
            _turnUntil = now + TURN_FRAMES;
            _turnSide = -_turnSide;
        }
        _checkFrame = now;
        _checkPos = view.self;
    }
    if (now >= _turnUntil) return move.direction;
    const engine::Vec3& d = move.direction;
    return engine::Vec3(-d.z, 0, d.x) * float(_turnSide);
}

void Autoplay::Steer(const engine::Vec3& worldDir) {
    // The dinosaur maps the stick to the ground along the game camera's right and forward
    // (which turn with the player in a boss fight): invert the same mapping.
    engine::Vec3 fwd(0, 0, 1), right(1, 0, 0);
    Morvane::links::CameraAxes(fwd, right);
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
