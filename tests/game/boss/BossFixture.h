#pragma once
// A headless world with every component type registered, the real boss, spell and
// projectile templates from content/, a state machine in the playing state and a bare level
// (floor tagged "Ground", spawn group, one far-away guard so the level is not won).
#include <gtest/gtest.h>

#include "tests/game/common/FighterSceneTest.h"

#include "game/combat/Boss.h"
#include "game/combat/IADino.h"
#include "game/flow/Map.h"
#include "game/spells/Spell.h"

namespace bosstest {

constexpr float DT = 1.f / 60.f;

class BossFixture : public FighterSceneTest {
protected:
    BossFixture() : FighterSceneTest(7) {}

    // The state machine, playing, with a bare level as its current map.
    void MakePlayingLevel() {
        game = world->CreateGameObject("Game")->AddComponent<Morvane::Game>();
        Frames(1);
        world->BeginBatch();
        level = world->CreateGameObject("Level");
        engine::GameObject* ground = world->CreateGameObject("Ground", level->transform());
        ground->tag = "Ground";
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->size = engine::Vec3(120, 1, 120);
        world->CreateGameObject("ToSpawn", level->transform());
        world->CreateGameObject("PlayerSpawnPoint", level->transform());
        engine::GameObject* guard = world->CreateGameObject("Guard", level->transform());
        guard->transform()->SetPosition({500, 0, 500});
        guard->AddComponent<Morvane::EnemyDino>()->SetEnabled(false);
        level->AddComponent<Morvane::Map>();
        world->EndBatch();
        game->map = level->GetComponent<Morvane::Map>();
        game->SetState(Morvane::Game::States::Playing);
    }

    // A real boss at the origin facing +z whose pattern is replaced: `spells` in order, each
    // followed by its recovery time.
    Morvane::Boss* SpawnBoss(const std::vector<std::string>& spells, const std::vector<float>& timers,
                             const std::vector<int>& pattern, const char* path = "Bosses/BossRex") {
        engine::GameObject* go = Spawn(path);
        auto* b = go->GetComponent<Morvane::Boss>();
        Write(*b, "_prefabAttacks", spells);
        Write(*b, "_timerAttacks", timers);
        Write(*b, "_pattern", pattern);
        return b;
    }
    // A boss that casts `spell` once, on its first frame, and then waits.
    Morvane::Boss* BossCastingOnce(const std::string& spell, const char* path = "Bosses/BossRex") {
        return SpawnBoss({spell}, {1000}, {0}, path);
    }

    Morvane::Game* game = nullptr;
    engine::GameObject* level = nullptr;
};

} // namespace bosstest
