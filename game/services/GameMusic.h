#pragma once
// GameMusic: the track of each screen. The home track plays on the home screen, the game
// track in play and the boss track in play on a boss level; a change of track cross-fades.
// The lose and win screens keep the track of the game that just ended.
#include <string>

#include "game/frame/MVBehaviour.h"
#include "game/flow/Game.h"

namespace Morvane {

class GameMusic : public MVBehaviour {
public:
    DINO_COMPONENT(GameMusic, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    std::string homeMusic{"MusicHome"};
    std::string gameMusic{"MusicGame"};
    std::string bossMusic{"MusicBoss"};
    float volume = 0.6f;
    // Seconds of the cross-fade between two tracks.
    float crossFade = 0.8f;

    // The track for a state (empty: keep the one playing).
    const std::string& TrackFor(Game::States state, bool bossLevel) const;
    void OnStateChange(Game::States state);

    void Awake() override;
    void Start() override;

private:
    bool _subscribed = false;
};

} // namespace Morvane
