#pragma once
// A headless world with the engine's and the game's components registered, an in-memory
// store, and a helper that adds a component with its fields set before its creation steps
// run (as a template would).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponents.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/RegisterUi.h"
#include "game/Register.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVManager.h"
#include "tests/game/common/TestState.h"

namespace visualstest {

constexpr float DT = 1.f / 50.f; // a whole number of physics steps per frame

class VisualsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::ResetProcessState(11);
        testkit::UseMemoryStore(store);
        world = std::make_unique<engine::World>();
        engine::RegisterUiComponents();
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        Morvane::RegisterGameComponents();
        engine::Resources::SetRoots({DINO_CONTENT_DIR, DINO_GENERATED_DIR});
        engine::Resources::ClearCache();
        Morvane::MVBehaviour::ResetSharedReferences();
        Morvane::MVManager::instance = nullptr;
    }
    void TearDown() override {
        world.reset();
        engine::Time::SetTimeScale(1);
        engine::Prefs::SetStore(nullptr);
        engine::Debug::SetPrinting(true);
    }

    // Adds T to `go` with `fields` written first; its creation and activation follow.
    template <class T>
    T* Add(engine::GameObject* go, const nlohmann::json& fields = nlohmann::json::object()) {
        world->BeginBatch();
        T* c = go->AddComponent<T>();
        for (auto& [name, value] : fields.items()) {
            std::string error;
            EXPECT_TRUE(engine::WriteField(*c, name, value, &error)) << name << ": " << error;
        }
        world->EndBatch();
        return c;
    }

    // Instantiates an object tree written as a template (references by path inside it).
    engine::GameObject* FromJson(const nlohmann::json& root) {
        engine::Template t;
        t.path = "Test/" + root.value("name", std::string("Object"));
        t.file = t.path + ".json";
        t.text = root.dump(1);
        t.root = root;
        return engine::InstantiateTemplate(t);
    }

    engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr) {
        return world->CreateGameObject(name, parent);
    }

    void Run(float seconds) {
        int frames = int(seconds / DT + 0.5f);
        for (int i = 0; i < frames; ++i)
            world->Frame(DT);
    }

    engine::KeyValueStore store;
    std::unique_ptr<engine::World> world;
};

inline void ExpectNear(const engine::Vec3& a, const engine::Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void ExpectNear(const engine::Color& a, const engine::Color& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.r, b.r, eps);
    EXPECT_NEAR(a.g, b.g, eps);
    EXPECT_NEAR(a.b, b.b, eps);
    EXPECT_NEAR(a.a, b.a, eps);
}

} // namespace visualstest
