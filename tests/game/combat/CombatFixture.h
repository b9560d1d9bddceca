#pragma once
// A headless world with every component type registered, the real dinosaur and spell
// templates from content/, a bare state machine in the playing state, and helpers to place
// fighters and let game time run.
#include <gtest/gtest.h>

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

class CombatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::Debug::ClearCapture();
        engine::Debug::SetPrinting(false);
        engine::Random::InitState(11);
        store.Open(engine::KeyValueStore::MEMORY);
        engine::Prefs::SetStore(&store);
        engine::Physics::ResetLayerCollisions();
        world = std::make_unique<engine::World>();
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        engine::RegisterAnimComponents();
        engine::RegisterNavComponents();
        Morvane::RegisterGameComponents();
        engine::Resources::SetRoots({DINO_CONTENT_DIR, DINO_GENERATED_DIR});
        engine::Resources::ClearCache();
        Morvane::MVBehaviour::ResetSharedReferences();
        Morvane::Game::ResetInstance();
        Morvane::MVManager::instance = nullptr;
    }
    void TearDown() override {
        // A failing test shows what the game complained about.
        if (HasFailure())
            for (const auto& line : engine::Debug::Lines())
                if (line.level != engine::LogLevel::Log) std::fprintf(stderr, "log: %s\n", line.text.c_str());
        // Everything goes inside a frame of its own, before the world itself.
        world->UnloadScene();
        world->Frame(DT);
        world.reset();
        engine::Prefs::SetStore(nullptr);
        engine::Debug::SetPrinting(true);
    }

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

    engine::KeyValueStore store;
    std::unique_ptr<engine::World> world;
};

} // namespace combattest
