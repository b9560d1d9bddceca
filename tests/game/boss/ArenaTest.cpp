// The boss arenas from their real templates: what the level loader and the level expect of
// them, each boss's pattern and animations, and a whole fight in arena 0, won and lost.
#include <functional>
#include <set>
#include <string>

#include "BossFixture.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Template.h"
#include "game/combat/Egg.h"

namespace bosstest {
namespace {

using Morvane::Boss;
using nlohmann::json;

// The distinctness checks further down expect sets of size 3, the length of this list, so an added
// arena changes those numbers too.
const char* const ARENAS[] = {"Maps/Boss0", "Maps/Boss1", "Maps/Boss2"};

// Unlike the tests that use MakePlayingLevel and its bare floor, these build the level from an
// arena template through Play. The tests that call it more than once unload the scene and reset
// the shared references and the Game instance between rounds.
class ArenaTest : public BossFixture {
protected:
    // The level as the state machine makes it, then play starts.
    Morvane::Map* Play(const char* arena) {
        // The state machine comes first and gets a frame of its own before the level exists. The
        // map is then assigned before the switch to Playing, so that the state change already
        // finds a current level.
        game = world->CreateGameObject("Game")->AddComponent<Morvane::Game>();
        Frames(1);
        engine::Debug::ClearCapture(); // a bare state machine has no level of its own to load
        level = engine::InstantiateTemplate(arena);
        EXPECT_NE(level, nullptr) << arena;
        // The failed expectation above doesn't stop the helper, so callers get null and must
        // assert on it before using the map.
        if (!level) return nullptr;
        game->map = level->GetComponent<Morvane::Map>();
        game->SetState(Morvane::Game::States::Playing);
        return game->map.get();
    }
};

TEST_F(ArenaTest, TheLevelLoaderNamesEveryArena) {
    const engine::Template* scene = engine::Resources::LoadTemplate("Scenes/Game");
    ASSERT_NE(scene, nullptr);
    std::set<std::string> listed;
    // A std::function rather than auto, because the lambda calls itself by name to go down the
    // tree. Objects without components or children fall back to empty arrays, which ends the
    // descent.
    std::function<void(const json&)> walk = [&](const json& o) {
        for (const auto& c : o.value("components", json::array()))
            if (c.value("type", "") == "ResourcesManager")
                for (const auto& m : c.value("bossMaps", json::array()))
                    listed.insert(m.get<std::string>());
        for (const auto& ch : o.value("children", json::array()))
            walk(ch);
    };
    walk(scene->root);
    for (const char* arena : ARENAS)
        EXPECT_TRUE(listed.count(arena)) << arena;
}

TEST_F(ArenaTest, EachArenaHoldsOneDistinctBossWithAValidPatternAndItsAnimations) {
    // Both sets gather values across the whole loop. A controller or a pattern shared by two
    // arenas collapses into one entry and leaves the size below 3.
    std::set<std::string> bosses, patterns;
    for (const char* arena : ARENAS) {
        SCOPED_TRACE(arena);
        Morvane::Map* map = Play(arena);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->isBoss);
        EXPECT_NE(level->GetComponentByTypeName("NavMeshSurface"), nullptr);
        EXPECT_EQ(level->transform()->Find("Ground")->gameObject()->tag, "Ground");
        ASSERT_NE(map->playerMapSpawnPoint.get(), nullptr);
        // The boss is looked for only after a frame of play, since the checks are about what is
        // active and counted once the level runs.
        Frames(1);
        auto found = level->GetComponentsInChildren<Boss>();
        ASSERT_EQ(found.size(), 1u) << "one active boss once play starts";
        ASSERT_EQ(map->tabEnemy().size(), 1u) << "the boss is the level's only counted enemy";
        Boss* boss = found[0];
        bosses.insert(Read(*boss->animator, "controller").get<std::string>());
        EXPECT_EQ(game->maxEnemy(), 1);
        const json spells = Read(*boss, "_prefabAttacks"), timers = Read(*boss, "_timerAttacks");
        const json pattern = Read(*boss, "_pattern");
        // The spell list is part of the key because a pattern holds only indices: two bosses with
        // [0, 1, 2] still differ if those indices lead to different spells.
        patterns.insert(pattern.dump() + spells.dump());
        bool hatches = false;
        for (const auto& p : pattern) {
            // One entry indexes the spells and the recovery times alike, so it must fit both
            // lists. With three spells and three timers, 0 to 2 are valid.
            const int i = p.get<int>();
            ASSERT_GE(i, 0);
            ASSERT_LT(size_t(i), spells.size());
            ASSERT_LT(size_t(i), timers.size());
            hatches |= spells[size_t(i)] == "Spells/SpellBoss1";
            EXPECT_NE(engine::Resources::LoadTemplate(spells[size_t(i)].get<std::string>()), nullptr);
        }
        // One hatching cast opens up to three eggs, hence the minimum of three for a boss whose
        // pattern reaches that spell.
        if (hatches) {
            EXPECT_GE(map->eggList.size(), 3u) << "a boss that hatches eggs has eggs to hatch";
        }
        ASSERT_NE(boss->animator.get(), nullptr);
        const engine::AnimatorController* controller = boss->animator->runtimeController();
        ASSERT_NE(controller, nullptr);
        std::set<std::string> states;
        for (const auto& s : controller->states)
            states.insert(s.name);
        for (const char* s : {"idle", "attack1", "attack2", "attack3", "Run", "dying"})
            EXPECT_TRUE(states.count(s)) << s;
        // Play cleared the captured log just before it made the level, so these lines come from
        // this arena's loading and first frame.
        for (const auto& line : engine::Debug::Lines())
            EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        // The frame after the unload lets the old scene go before the static references are reset;
        // the next round then creates its own Game and level.
        world->UnloadScene();
        Frames(1);
        Morvane::MVBehaviour::ResetSharedReferences();
        Morvane::Game::ResetInstance();
    }
    EXPECT_EQ(bosses.size(), 3u) << "three bosses, each animated its own way";
    EXPECT_EQ(patterns.size(), 3u) << "each boss fights in its own way";
}

TEST_F(ArenaTest, ArenaZeroIsWonWhenTheBossBodyGoesAndLostWhenTheUserFalls) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "lose");
        Morvane::Map* map = Play("Maps/Boss0");
        ASSERT_NE(map, nullptr);
        Morvane::Player* player = SpawnPlayer(map->playerMapSpawnPoint->position());
        Step(3.f); // a few attacks in
        Boss* boss = level->GetComponentInChildren<Boss>();
        ASSERT_NE(boss, nullptr);
        if (win) {
            // The death time is read from the template, so the two checks follow it: with 3 s, the
            // state is still Playing at 2.9 s and Win at 3.2 s.
            const float deathTime = Read(*boss, "_deathTime").get<float>();
            boss->TakeDamage(boss->MaxHp());
            Step(deathTime - 0.1f);
            EXPECT_EQ(game->state(), Morvane::Game::States::Playing) << "not while the body lies there";
            Step(0.3f);
            EXPECT_EQ(game->state(), Morvane::Game::States::Win);
        } else {
            // Losing has no such delay: one frame after the user's dinosaur falls, the state has
            // already changed.
            player->TakeDamage(player->MaxHp());
            Frames(1);
            EXPECT_EQ(game->state(), Morvane::Game::States::Lose);
        }
        world->UnloadScene();
        Frames(1);
        Morvane::MVBehaviour::ResetSharedReferences();
        Morvane::Game::ResetInstance();
    }
}

} // namespace
} // namespace bosstest
