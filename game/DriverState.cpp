/*
 * Builds a JSON snapshot of the game by finding components by registered type name and reading
 * their fields by name. Whatever cannot be found gets a fallback, so the reply has the same
 * top-level keys even with no game loaded.
 */
#include "game/DriverState.h"

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/core/World.h"
#include "engine/store/Prefs.h"

namespace Morvane {

using Json = nlohmann::json;

namespace {
constexpr const char* STATE_NAMES[] = {"None", "Home", "Playing", "Lose", "Win"};

// Null when the type is not registered or no world is current. Otherwise it tests the world's
// components one by one, so the cost grows with the scene.
engine::Component* FirstOfType(const char* type) {
    const engine::ComponentType* t = engine::ComponentRegistry::Find(type);
    if (!t || !engine::World::Current()) return nullptr;
    for (engine::Component* c : engine::World::Current()->FindObjectsOfType<engine::Component>(true))
        if (t->isInstance(c)) return c;
    return nullptr;
}

// A field that exists but holds null also yields the fallback.
Json Field(engine::Component* c, const char* name, Json fallback) {
    if (!c) return fallback;
    bool found = false;
    Json v = engine::ReadField(*c, name, &found);
    return found && !v.is_null() ? v : fallback;
}

// "a/b/Level3" gives "Level3"; a path without a slash comes back whole.
std::string LastSegment(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Json StateName(const Json& v) {
    if (v.is_string()) return v;
    // 2 gives "Playing"; 7 is out of range and gives "None". The bound must match the length of
    // STATE_NAMES.
    if (std::optional<int> i = engine::JsonNumber<int>(v); i && *i >= 0 && *i < 5) return STATE_NAMES[*i];
    return "None";
}
} // namespace

Json DescribeGameState() {
    engine::Component* game = FirstOfType("Game");
    Json out;
    out["state"] = StateName(Field(game, "_state", 0));
    // Levels come from the preferences, so they are reported without a Game component.
    out["level"] = engine::Prefs::GetInt("LEVEL1", 1);
    out["bossLevel"] = engine::Prefs::GetInt("BOSSLEVEL1", 0);
    out["kills"] = Field(game, "_killnumber", 0);
    out["maxEnemy"] = Field(game, "_maxEnemy", 0);
    Json mapPath = Field(game, "map", "");
    out["map"] = mapPath.is_string() ? LastSegment(mapPath.get<std::string>()) : "";
    engine::Component* map = FirstOfType("Map");
    out["isBoss"] = Field(map, "isBoss", false);

    // Starts as an object so that a missing player reads as {} and not null.
    Json player = Json::object();
    if (engine::Component* p = FirstOfType("Player")) {
        player["hp"] = Field(p, "_currentHp", 0);
        player["maxHp"] = Field(p, "_maxHp", 0);
        engine::Vec3 pos = p->transform()->position();
        player["position"] = Json::array({pos.x, pos.y, pos.z});
        player["spells"] = Field(p, "currentSpells", Json::array());
        player["active"] = p->gameObject()->activeInHierarchy();
    }
    out["player"] = player;
    return out;
}

} // namespace Morvane
