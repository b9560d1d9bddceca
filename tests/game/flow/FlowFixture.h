#pragma once
// A headless world with every component type registered, an in-memory store and the
// shared references cleared: the base of the game-flow tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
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
#include "engine/render/RenderComponents.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/RegisterUi.h"
#include "game/Register.h"
#include "game/flow/Game.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVManager.h"
#include "tests/game/common/TestState.h"

namespace flowtest {

// Stand-ins registered under the combat folder's names, so test levels can hold counted
// enemies, bosses and eggs without the fighters' own needs (agents, animators, spells).
struct EnemyDino : engine::Component {
    DINO_COMPONENT(EnemyDino, engine::Component)
};
struct Boss : engine::Component {
    DINO_COMPONENT(Boss, engine::Component)
};
struct Egg : engine::Component {
    DINO_COMPONENT(Egg, engine::Component)
};

class FlowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::ResetProcessState(7);
        engine::Screen::SetSize(1248, 2688);
        testkit::UseMemoryStore(store);
        world = std::make_unique<engine::World>();
        engine::RegisterEngineComponents();
        Morvane::RegisterGameComponents();
        UseContent({DINO_CONTENT_DIR});
        Morvane::MVBehaviour::ResetSharedReferences();
        Morvane::Game::ResetInstance();
        Morvane::MVManager::instance = nullptr;
    }
    void TearDown() override {
        world.reset();
        engine::Prefs::SetStore(nullptr);
        engine::Debug::SetPrinting(true);
    }

    // Test levels use the stand-ins in place of the fighters (until the next test's set-up).
    static void UseStandIns() {
        engine::ComponentRegistry::Register<EnemyDino>();
        engine::ComponentRegistry::Register<Boss>();
        engine::ComponentRegistry::Register<Egg>();
    }
    static void UseContent(std::vector<std::filesystem::path> roots) {
        engine::Resources::SetRoots(std::move(roots));
        engine::Resources::ClearCache();
    }
    void Step(int frames = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i)
            world->Frame(dt);
    }
    engine::GameObject* Find(const std::string& name) const {
        auto all = world->FindAllByName(name);
        return all.empty() ? nullptr : all.front();
    }
    static int ErrorLines() { return engine::Debug::ErrorCount(); }
    static std::string ErrorsText() { return testkit::ErrorsText(); }

    engine::KeyValueStore store;
    std::unique_ptr<engine::World> world;
};

// A content folder of its own, for level series the real content does not have.
class TempContent {
public:
    TempContent() {
        dir = std::filesystem::temp_directory_path() /
              ("dino_flow_" + std::to_string(::getpid()) + "_" + std::to_string(++counter()));
        std::filesystem::create_directories(dir / "Maps");
    }
    ~TempContent() { std::filesystem::remove_all(dir); }
    void Write(const std::string& path, const std::string& text) const {
        // Never into the real content linked in by CopyScene.
        if (std::filesystem::is_symlink(dir / std::filesystem::path(path).begin()->string()))
            throw std::logic_error("test content '" + path + "' would land in the real content");
        std::filesystem::create_directories((dir / path).parent_path());
        std::ofstream(dir / (path + ".json")) << text;
    }
    // A level template with the contract's children; `extra` adds children to the root.
    void WriteMap(const std::string& path, bool boss = false, const std::string& extra = "") const {
        std::string name = std::filesystem::path(path).filename().string();
        Write(path, "{\"name\": \"" + name +
                        "\", \"components\": [{\"type\": \"Map\", \"isBoss\": " + (boss ? "true" : "false") +
                        "}], \"children\": [{\"name\": \"PlayerSpawnPoint\", \"position\": [1, 0, 2]}, "
                        "{\"name\": \"ToSpawn\"}" +
                        extra + "]}");
    }
    // Everything of the real content but its levels, so this folder can be the only content
    // root: the game scene and what it nests come from the game, the levels from the test.
    void CopyScene() const {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& e : fs::directory_iterator(DINO_CONTENT_DIR)) {
            fs::path link = dir / e.path().filename();
            if (e.path().filename() == "Maps" || fs::exists(link)) continue;
            if (e.is_directory())
                fs::create_directory_symlink(e.path(), link);
            else
                fs::create_symlink(e.path(), link);
        }
    }
    // A level that stays in play until its one enemy "Foe" is destroyed.
    void WriteMapWithFoe(const std::string& path) const {
        WriteMap(path, false, R"(, {"name": "Foe", "components": [{"type": "EnemyDino"}]})");
    }
    std::filesystem::path dir;

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
};

} // namespace flowtest
