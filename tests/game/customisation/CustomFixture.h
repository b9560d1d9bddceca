#pragma once
// A headless world with every component type registered, a store on a save file that a
// test reopens to play a restart, and a small home scene built from the real
// catalogue, part models and assembly panel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponents.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RegisterUi.h"
#include "engine/ui/UiSystem.h"
#include "game/Register.h"
#include "game/customisation/CustomPartData.h"
#include "game/customisation/PackData.h"
#include "game/customisation/UICustomisation.h"
#include "game/customisation/UIMenuManager.h"
#include "game/flow/DataManager.h"
#include "game/flow/Game.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "tests/game/common/TestState.h"

namespace customtest {

using namespace Morvane;

class CustomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::ResetProcessState(11);
        engine::Screen::SetSize(1248, 2688);
        saveFile = std::filesystem::temp_directory_path() /
                   ("dino_custom_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
        std::filesystem::remove(saveFile);
        engine::RegisterUiComponents();
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        engine::RegisterAnimComponents();
        Morvane::RegisterGameComponents();
        MVConfig::Current() = MVConfig{};
        engine::Resources::SetRoots({DINO_CONTENT_DIR});
        engine::Resources::ClearCache();
        OpenStore();
        NewWorld();
    }
    void TearDown() override {
        world->RemoveSubsystem(&ui);
        world.reset();
        store.Close();
        engine::Prefs::SetStore(nullptr);
        std::filesystem::remove(saveFile);
        engine::Debug::SetPrinting(true);
    }

    // A fresh world and cleared singletons: the game as just launched.
    void NewWorld() {
        if (world) world->RemoveSubsystem(&ui);
        world.reset();
        world = std::make_unique<engine::World>();
        world->AddSubsystem(&ui);
        MVBehaviour::ResetSharedReferences();
        Game::ResetInstance();
        CustomPartDatas::ResetInstance();
        PackDatas::ResetInstance();
        MVManager::instance = nullptr;
    }
    // A save file, so that a restart can read back what the last run wrote.
    void OpenStore() {
        store.Close();
        ASSERT_TRUE(store.Open(saveFile.string()));
        engine::Prefs::SetStore(&store);
    }
    // Quits the game and launches it again on the same save file.
    void Restart() {
        world->Quit();
        NewWorld();
        OpenStore();
        BuildHome();
    }

    // The store, the catalogues, the home menu with its stand dinosaur and the assembly panel.
    void BuildHome() {
        engine::GameObject* dm = world->CreateGameObject("DataManager");
        data = dm->AddComponent<DataManager>();
        engine::InstantiateTemplate("Parts/Catalogues");
        engine::GameObject* mm = world->CreateGameObject("MenuManager");
        world->CreateGameObject("Dinosaur", mm->transform());
        world->CreateGameObject("Gameplay", mm->transform());
        menu = mm->AddComponent<UIMenuManager>();
        engine::GameObject* canvas = world->CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>()->matchWidthOrHeight = 1;
        canvas->AddComponent<engine::RectTransform>();
        engine::GameObject* panel = engine::InstantiateTemplate("Parts/Menu/CustomMenu", canvas->transform());
        ASSERT_NE(panel, nullptr) << Errors();
        custom = panel->GetComponent<UICustomisation>();
        menu->SetStatsUI(panel->transform()->Find("Stats")->gameObject()->GetComponent<StatsUi>());
        Step();
    }

    void Step(int frames = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i)
            world->Frame(dt);
    }
    static CustomPartData* Part(int key) { return CustomPartDatas::Get()->GetData(key); }
    // Sound clips and icons are generated at build time and may be missing from a test's roots:
    // they are not faults of the data under test.
    static std::string Errors() { return testkit::ErrorsText({"[Audio]", "[UI] image"}); }

    std::filesystem::path saveFile;
    engine::KeyValueStore store;
    engine::UiSystem ui;
    std::unique_ptr<engine::World> world;
    DataManager* data = nullptr;
    UIMenuManager* menu = nullptr;
    UICustomisation* custom = nullptr;
};

} // namespace customtest
