#include "game/services/GameMusic.h"

#include "game/frame/MVManager.h"
#include "game/flow/Map.h"
#include "game/services/SoundManager.h"

namespace Morvane {

void GameMusic::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("homeMusic", homeMusic);
    v.Field("gameMusic", gameMusic);
    v.Field("bossMusic", bossMusic);
    v.Field("volume", volume);
    v.Field("crossFade", crossFade);
}

void GameMusic::Awake() {
    MVBehaviour::Awake();
    if (Game* g = game()) {
        g->onStateChange.AddListener(this, [this](Game::States s) { OnStateChange(s); });
        _subscribed = true;
    }
}

void GameMusic::Start() {
    MVBehaviour::Start();
    // Made before the state machine: subscribe now, and take up the state it is already in.
    Game* g = game();
    if (!g) return;
    if (!_subscribed) {
        g->onStateChange.AddListener(this, [this](Game::States s) { OnStateChange(s); });
        _subscribed = true;
    }
    if (g->state() != Game::States::None) OnStateChange(g->state());
}

const std::string& GameMusic::TrackFor(Game::States state, bool bossLevel) const {
    static const std::string keep;
    switch (state) {
    case Game::States::Home:
        return homeMusic;
    case Game::States::Playing:
        return bossLevel ? bossMusic : gameMusic;
    default:
        return keep;
    }
}

void GameMusic::OnStateChange(Game::States state) {
    // Listeners hear a change before the machine's own work: the level is still the one
    // about to be played.
    Game* g = game();
    bool boss = g && g->map && g->map->isBoss;
    const std::string& track = TrackFor(state, boss);
    if (track.empty()) return;
    MVManager* hub = MVManager::instance.get();
    if (SoundManager* sound = hub ? hub->GetSoundManager() : nullptr)
        sound->SwitchMusic(track, volume, crossFade);
}

} // namespace Morvane
