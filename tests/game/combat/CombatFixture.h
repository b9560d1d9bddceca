#pragma once
// A headless world with every component type registered, the real dinosaur and spell
// templates from content/, a bare state machine in the playing state, and helpers to place
// fighters and let game time run.
#include <gtest/gtest.h>

#include "tests/game/common/FighterSceneTest.h"

#include "game/combat/IADino.h"
#include "game/spells/Spell.h"

namespace combattest {

constexpr float DT = 1.f / 60.f;

class CombatFixture : public FighterSceneTest {
protected:
    CombatFixture() : FighterSceneTest(11) {}

    // A state machine without screens or levels, moved on to the playing state.
    Morvane::Game* MakePlayingGame() {
        auto* g = world->CreateGameObject("Game")->AddComponent<Morvane::Game>();
        Step(DT); // its start step enters Home (there is no level to load)
        g->SetState(Morvane::Game::States::Playing);
        return g;
    }

    template <class T> T* SpawnDino(const std::string& path, engine::Vec3 position) {
        engine::GameObject* go = Spawn(path, position);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

} // namespace combattest
