#pragma once
// A headless world with every component type registered, the real dinosaur and spell
// templates from content/, a bare state machine in the playing state, and helpers to place
// fighters and let game time run.
#include <gtest/gtest.h>

#include "tests/game/common/HeadlessGameTest.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderComponents.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/Register.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVManager.h"
#include "game/game/Game.h"
#include "game/spells/Spell.h"

namespace combattest {

constexpr float DT = 1.f / 60.f;

class CombatFixture : public HeadlessGameTest {
protected:
    CombatFixture() : HeadlessGameTest(11) {}

    // A state machine without screens or levels, moved on to the playing state.
    Morvane::Game* MakePlayingGame() {
        auto* g = world->CreateGameObject("Game")->AddComponent<Morvane::Game>();
        Step(DT); // its start step enters Home (there is no level to load)
        g->SetState(Morvane::Game::States::Playing);
        return g;
    }

    engine::GameObject* Spawn(const std::string& path, engine::Vec3 position) {
        engine::GameObject* go = engine::InstantiateTemplate(path);
        EXPECT_NE(go, nullptr) << path;
        if (go) go->transform()->SetPosition(position);
        return go;
    }
    template <class T> T* SpawnDino(const std::string& path, engine::Vec3 position) {
        engine::GameObject* go = Spawn(path, position);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The user's dinosaur from its holder template, with a look that carries an animator.
    Morvane::Player* SpawnPlayer(engine::Vec3 position = engine::Vec3(0)) {
        engine::GameObject* go = Spawn("Dinos/Player", position);
        auto* p = go->GetComponent<Morvane::Player>();
        p->_animator = go->AddComponent<engine::Animator>();
        return p;
    }

    void Step(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += DT)
            world->Frame(DT);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->Frame(DT);
    }
};

} // namespace combattest
