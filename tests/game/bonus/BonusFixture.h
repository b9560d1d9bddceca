/*
 * Builds a complete running game for each bonus test and tears it down again. SetUp resets
 * process-wide state and creates a temporary content folder, into which tests write their arenas
 * before calling Launch. Launch stores the level, replaces the world and platform, creates the hub
 * and then the scene, and fills scene, game and module, which are null until then. After that a
 * test changes the game's state and runs frames through Step, Seconds or PlayOneGame. Relaunch
 * repeats the start on the same store, so only what was saved survives it.
 */
#pragma once
// The real game scene (with the service hub and the local ads service) on an in-memory
// store, plus a content folder of its own placed first, for arenas with exclusions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/components/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Services.h"
#include "engine/render/RenderComponents.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/RegisterUi.h"
#include "game/Register.h"
#include "game/bonus/BonusModule.h"
#include "game/combat/Player.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"
#include "game/flow/Menus.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "tests/game/common/TestState.h"

namespace bonustest {

using namespace Morvane;
using States = Game::States;
// The length of one frame, a sixtieth of a second, used by Step and by the conversion in Seconds.
constexpr float DT = 1.f / 60.f;

class BonusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::ResetProcessState(5);
        engine::Screen::SetSize(1248, 2688);
        engine::Physics::ResetLayerCollisions();
        testkit::UseMemoryStore(store);
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        // The configuration is shared by the whole process and Launch writes the ads mode into it,
        // so each test starts from the defaults.
        MVConfig::Current() = MVConfig{};
        // The process number and the test name keep tests running side by side out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() /
              ("dino_bonus_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left behind by an earlier run with the same name could bring in old arenas.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The order of the roots matters: a Maps/Map1 written by a test has to be found before the
        // game's own file of that name.
        engine::Resources::SetRoots({dir, DINO_CONTENT_DIR, DINO_GENERATED_DIR});
        engine::Resources::ClearCache();
    }
    void TearDown() override {
        // The log is printed only for a failed test, and plain Log lines are left out so that
        // warnings and errors stand out.
        if (HasFailure())
            for (const auto& line : engine::Debug::Lines())
                if (line.level != engine::LogLevel::Log) std::fprintf(stderr, "log: %s\n", line.text.c_str());
        // The platform was attached to the world, so it goes first.
        platform.reset();
        world.reset();
        engine::Time::SetTimeScale(1.f);
        // The store is a member of this fixture and dies with it, so the preferences must not keep
        // pointing at it.
        engine::Prefs::SetStore(nullptr);
        engine::Debug::SetPrinting(true);
        std::filesystem::remove_all(dir);
    }

    // The path is relative to the test's folder and has no extension. Missing parent folders are
    // created first, because opening the stream would not create them.
    void Write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((dir / path).parent_path());
        std::ofstream(dir / (path + ".json")) << text;
    }
    // Arena `index` becomes a small arena excluding `keys` (a JSON list), with an enemy far
    // away so that a game does not end by itself.
    void WriteArena(int index, const std::string& keys) const {
        // The raw strings are interrupted so that the index and the key list can be inserted. The
        // ground is 1 thick and centred at -0.5, which puts its top at height 0, where the player
        // spawns.
        const std::string map = R"({"name": "Arena)" + std::to_string(index) +
                                R"(", "components": [{"type": "Map", "isBoss": false},
                {"type": "ExcludeBonus", "bonuses": )" +
                                keys + R"(}], "children": [
                {"name": "Ground", "position": [0, -0.5, 0], "scale": [200, 1, 200],
                 "components": [{"type": "BoxCollider"}]},
                {"name": "PlayerSpawnPoint", "position": [0, 0, 0]},
                {"name": "ToSpawn"},
                {"name": "Far", "template": "Dinos/EnemyRaptor", "position": [80, 0, 80]}]})";
        Write("Maps/Map" + std::to_string(index), map);
    }
    void WriteArenas(const std::string& keys) const {
        // Index 0 belongs to level 1, so this covers levels 1 to 20 and a test can win a few games
        // without reaching an arena of the real content.
        for (int i = 0; i < 20; ++i)
            WriteArena(i, keys);
    }

    // Launches the game: the hub, then the scene, then one frame (the home state).
    void Launch(int level = 2, const char* adsMode = "instant") {
        // Cleared again here, because arenas may have been written or rewritten since the last
        // load, as in tests that launch once per case.
        engine::Resources::ClearCache();
        // The level has to be in the store before the scene is created, since the arena is chosen
        // from it.
        store.SetInt("LEVEL1", level);
        MVConfig::Current().adsMode = adsMode;
        platform.reset();
        world = std::make_unique<engine::World>();
        engine::PlatformSettings settings;
        settings.saveDir = dir.string();
        platform = std::make_unique<engine::LocalPlatform>(settings, store);
        platform->Attach(*world);
        // These shared references and the instances reset below may still point into the previous
        // world when a test launches more than once.
        MVBehaviour::ResetSharedReferences();
        Game::ResetInstance();
        BonusModule::ResetInstance();
        MVManager::instance = nullptr;
        engine::InstantiateTemplate("MVManager");
        scene = engine::InstantiateTemplate("Scenes/Game");
        ASSERT_NE(scene, nullptr);
        game = Game::Instance();
        ASSERT_NE(game, nullptr);
        module = BonusModule::Instance();
        ASSERT_NE(module, nullptr);
        Step();
    }
    // Quits and launches again on the same store.
    void Relaunch(int level = 2) {
        // The world is told to quit while the platform still exists, and both are dropped
        // afterwards. The store is left alone.
        world->Quit();
        platform.reset();
        world.reset();
        Launch(level);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world->Frame(DT);
    }
    // The division is cut to a whole number, and the extra frame makes up for it: 0.01 seconds is
    // 0.6 of a frame, which becomes 0 + 1 = 1.
    void Seconds(float s) { Step(int(s / DT) + 1); }

    // Empty entries are skipped and the first match wins. An unknown key gives null, which callers
    // that expect the bonus do not check.
    Bonus* Find(const std::string& key) const {
        for (auto& b : module->bonusInstances())
            if (b && b->key == key) return b.get();
        return nullptr;
    }
    // Joins the keys with commas in the order given, as in GIANT,EXPLOSION, so one comparison
    // checks both content and order. No bonuses give an empty string.
    static std::string Keys(const std::vector<Bonus*>& bonuses) {
        std::string out;
        for (Bonus* b : bonuses)
            out += (out.empty() ? "" : ",") + b->key;
        return out;
    }
    // One whole game: play, then end it by a win or a loss, then back home.
    void PlayOneGame(bool win = true) {
        // Each change of state is followed by one frame, so the game can react before the next
        // change. A win also moves on to the next level, and with it to another arena.
        game->SetState(States::Playing);
        Step();
        win ? game->Win() : game->Lose();
        Step();
        game->SetState(States::Home);
        Step();
    }
    static int LogCount(const std::string& text) {
        int n = 0;
        // Only a line equal to the whole text counts; each comparison adds 0 or 1.
        for (const auto& l : engine::Debug::Lines())
            n += l.text == text;
        return n;
    }
    static std::string Errors() { return testkit::ErrorsText(); }

    // Declared before the world and the platform, so it is destroyed after them; the platform is
    // built on it.
    engine::KeyValueStore store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::LocalPlatform> platform;
    std::filesystem::path dir;
    // These three point into the current world and do not own anything. Each Launch sets them
    // anew, so copies kept from before it are no longer valid.
    engine::GameObject* scene = nullptr;
    Game* game = nullptr;
    BonusModule* module = nullptr;
};

} // namespace bonustest
