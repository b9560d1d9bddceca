#pragma once
// The headless world the gameplay tests share: every component type registered, the real
// content and generated folders as resource roots, an in-memory save store, seeded random
// numbers and cleared shared references. On failure the game's warnings and errors are
// printed, so a failing test says what the game complained about.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/components/EngineComponents.h"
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
#include "engine/ui/RegisterUi.h"
#include "game/Register.h"
#include "game/flow/Game.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVManager.h"
#include "tests/game/common/TestState.h"

class HeadlessGameTest : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.f / 60.f;

    explicit HeadlessGameTest(uint64_t seed) : _seed(seed) {}

    void SetUp() override {
        testkit::ResetProcessState(_seed);
        testkit::UseMemoryStore(store);
        engine::Physics::ResetLayerCollisions();
        world = std::make_unique<engine::World>();
        engine::RegisterEngineComponents();
        Morvane::RegisterGameComponents();
        engine::Resources::SetRoots({DINO_CONTENT_DIR, DINO_GENERATED_DIR});
        engine::Resources::ClearCache();
        Morvane::MVBehaviour::ResetSharedReferences();
        Morvane::Game::ResetInstance();
        Morvane::MVManager::instance = nullptr;
    }

    void TearDown() override {
        if (HasFailure())
            for (const auto& line : engine::Debug::Lines())
                if (line.level != engine::LogLevel::Log) std::fprintf(stderr, "log: %s\n", line.text.c_str());
        // Everything goes inside a frame of its own, before the world itself.
        world->UnloadScene();
        world->Frame(FRAME);
        world.reset();
        engine::Prefs::SetStore(nullptr);
        engine::Debug::SetPrinting(true);
    }

    engine::KeyValueStore store;
    std::unique_ptr<engine::World> world;

private:
    uint64_t _seed;
};
