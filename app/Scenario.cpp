/*
 * Plays set steps of the game by running frames and tapping widgets by name, then reading the
 * state's name to see whether they worked. StartPlaying is built from FramesUntil and Tap, and the
 * waits have frame limits so a stuck screen ends in false instead of a hang. SpawnCrowd needs a
 * level that is already loaded, since it places its characters under the current map.
 */
#include "app/Scenario.h"

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/Platform.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "game/DriverState.h"

namespace app::scenario {

namespace {

// Seeding with this replaces the seed set at boot, and the game's later random draws continue from
// it too.
constexpr uint64_t CROWD_SEED = 11;

engine::GameObject* CurrentMap(GameApp& game) {
    for (engine::Component* c : game.world().FindComponentsByTypeName("Map"))
        return c->gameObject();
    return nullptr;
}

// Returns how many were really made: 0 without a map or template, and less than count if some
// instantiations fail.
int Spawn(GameApp& game, const char* templatePath, int count) {
    engine::GameObject* map = CurrentMap(game);
    const engine::Template* t = engine::Resources::LoadTemplate(templatePath);
    if (!map || !t) return 0;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        engine::Vec3 p(engine::Random::Range(-80.f, 58.f), 0, engine::Random::Range(-75.f, 50.f));
        if (engine::InstantiateTemplate(*t, p, engine::Quat(1, 0, 0, 0), map->transform())) ++made;
    }
    return made;
}

} // namespace

std::string State() {
    return Morvane::DescribeGameState()["state"].get<std::string>();
}

// Runs no frame if the state already holds. The check after the loop catches a state reached by
// the very last frame allowed.
bool FramesUntil(GameApp& game, const std::string& state, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (State() == state) return true;
        game.Frame();
    }
    return State() == state;
}

// The message is dropped, so a missing widget and an object that is not a widget both read as
// false.
bool Tap(GameApp& game, const char* name) {
    std::string error;
    return game.platform().Tap(nlohmann::json{{"name", name}}, &error);
}

// Expects to begin on the way to the home screen: when a level is already playing, the first wait
// runs out after 120 frames and returns false.
bool StartPlaying(GameApp& game) {
    if (!FramesUntil(game, "Home", 120)) return false;
    for (int attempt = 0; attempt < 10 && State() != "Playing"; ++attempt) {
        for (int i = 0; i < 10; ++i)
            game.Frame();
        // A bonus offer covers the home screen from the second level on: decline it first.
        if (Tap(game, "bNoThanks")) continue;
        // The result is not checked; if the button is not there yet, the wait runs out and the
        // next attempt tries again. At most 10 attempts are made.
        Tap(game, "bPlay");
        FramesUntil(game, "Playing", 30);
    }
    return State() == "Playing";
}

Crowd SpawnCrowd(GameApp& game, int n) {
    // The crowd stands at the same places in every run, whatever frames came before it.
    engine::Random::InitState(CROWD_SEED);
    for (engine::Component* p : game.world().FindComponentsByTypeName("Player")) {
        std::string err;
        engine::WriteField(*p, "isTargetable", false, &err);
    }
    Crowd c;
    // Subtracting the hatchlings' share keeps the requested total at n despite integer division: n
    // = 10 asks for 7 raptors, 3 hatchlings and 1 human. Below 10 no humans are added.
    c.dinos = Spawn(game, "Dinos/EnemyRaptor", n - n / 3) + Spawn(game, "Dinos/EnemyHatchling", n / 3);
    c.humans = Spawn(game, "Humans/Human", n / 10);
    return c;
}

} // namespace app::scenario
