#pragma once
// A headless world with every component type registered, an in-memory store, and a small
// game scene built from JSON: the state machine, the progress store, the real catalogues, one
// unlock track with the test's steps and the real win and lose screens under a canvas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Services.h"
#include "engine/render/RenderComponents.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/RegisterUi.h"
#include "game/Register.h"
#include "game/customisation/ABTest.h"
#include "game/customisation/CustomPartData.h"
#include "game/customisation/FeaturesUnlock.h"
#include "game/customisation/MenuWinUnlock.h"
#include "game/customisation/PackData.h"
#include "game/flow/DataManager.h"
#include "game/flow/Game.h"
#include "game/flow/UI_BossProgress.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "tests/game/common/TestState.h"

namespace unlocktest {

using namespace Morvane;
using nlohmann::json;

class UnlockFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::ResetProcessState(5);
        engine::Screen::SetSize(1248, 2688);
        testkit::UseMemoryStore(store);
        engine::RegisterUiComponents();
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        engine::RegisterAnimComponents();
        engine::RegisterAudioComponents();
        RegisterGameComponents();
        MVConfig::Current() = MVConfig{};
        engine::Resources::SetRoots({DINO_CONTENT_DIR, DINO_GENERATED_DIR});
        engine::Resources::ClearCache();
        world = std::make_unique<engine::World>();
        MVBehaviour::ResetSharedReferences();
        Game::ResetInstance();
        CustomPartDatas::ResetInstance();
        PackDatas::ResetInstance();
        UI_BossProgress::ResetInstance();
        MVManager::instance = nullptr;
        ABTest::ResetRun();
    }
    void TearDown() override {
        platform.reset();
        world.reset();
        engine::Time::SetTimeScale(1.f);
        engine::Prefs::SetStore(nullptr);
        store.Close();
        engine::Debug::SetPrinting(true);
    }

    // A step of parts: {level, [keys...]} with an optional double lock.
    static json StepOf(int level, std::vector<int> keys, bool doubleLock = false) {
        json features = json::array();
        for (int k : keys)
            features.push_back({{"type", "LockedPart"}, {"_key", k}});
        return {{"level", level}, {"features", features}, {"doubleLock", doubleLock}};
    }

    // The scene; `track` holds the track's fields (its steps and flags). Its first frame runs.
    void Build(json track) {
        track["type"] = "FeaturesUnlock";
        json root = {{"name", "TestScene"},
                     {"children",
                      json::array({
                          {{"name", "Game"},
                           {"components", json::array({{{"type", "Game"},
                                                        {"menuWin", "Canvas/Win"},
                                                        {"menuLose", "Canvas/Lose"},
                                                        {"_unlockAB", "Track"}}})}},
                          {{"name", "DataManager"}, {"components", json::array({{{"type", "DataManager"}}})}},
                          {{"name", "Catalogues"}, {"template", "Parts/Catalogues"}},
                          {{"name", "Track"}, {"components", json::array({track})}},
                          {{"name", "Canvas"},
                           {"components", json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}})},
                           {"children", json::array({{{"name", "Win"}, {"template", "UI/WinUnlock"}},
                                                     {{"name", "Lose"}, {"template", "UI/Lose"}}})}},
                      })}};
        engine::Template t{"Tests/UnlockScene", "UnlockScene.json", root.dump(), root};
        scene = engine::InstantiateTemplate(t);
        ASSERT_NE(scene, nullptr) << Errors();
        game = Game::Instance();
        this->track = game->GetFeaturesUnlock<FeaturesUnlock>();
        win = dynamic_cast<MenuWinUnlock*>(game->menuWin.get());
        data = MVBehaviour::DATAMANAGER.get();
        ASSERT_NE(this->track, nullptr);
        ASSERT_NE(win, nullptr);
        Step();
    }
    // The usual track of these tests: level-0 parts, then steps 3 and 6.
    static json Track036(bool doubleLock6 = false) {
        return {{"_lockedFeatures", json::array({StepOf(0, {1000, 2000, 3000}), StepOf(3, {2001}),
                                                 StepOf(6, {3001}, doubleLock6)})}};
    }

    // The frame's hub and the local mediation, filling placements at once or never.
    void UseAds(const char* mode) {
        engine::PlatformSettings settings;
        settings.saveDir = std::filesystem::temp_directory_path().string();
        platform = std::make_unique<engine::LocalPlatform>(settings, store);
        platform->Attach(*world);
        MVConfig::Current().adsMode = mode;
        ASSERT_NE(engine::InstantiateTemplate("MVManager"), nullptr) << Errors();
        Step(2);
    }

    void Step(int frames = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i)
            world->Frame(dt);
    }
    void Seconds(float s) { Step(int(s * 60.f + 0.5f)); }
    // A game won: into play, then every enemy gone.
    void WinGame() {
        game->SetState(Game::States::Playing);
        game->Win();
    }
    static CustomPartData* Part(int key) { return CustomPartDatas::Get()->GetData(key); }
    static bool Shown(engine::Component* c) { return c && c->gameObject()->activeSelf(); }
    static int CountLog(const std::string& text) {
        int n = 0;
        for (const auto& l : engine::Debug::Lines())
            if (l.text == text) ++n;
        return n;
    }
    // Errors other than the missing generated pictures and sounds and the absent level loader
    // (these scenes have no levels).
    static std::string Errors() {
        return testkit::ErrorsText({"[Audio]", "[UI] image", "Game: no level template"});
    }

    engine::KeyValueStore store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::LocalPlatform> platform;
    engine::GameObject* scene = nullptr;
    Game* game = nullptr;
    FeaturesUnlock* track = nullptr;
    MenuWinUnlock* win = nullptr;
    DataManager* data = nullptr;
};

} // namespace unlocktest
