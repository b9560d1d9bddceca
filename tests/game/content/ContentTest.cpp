// Every piece of content loads cleanly: each object template instantiates without a single
// load error (unknown component or field, wrong type, dangling reference), each animation
// controller parses, and the configuration and catalogues read. A template with a typo fails
// here, naming its file and line, instead of quietly losing a field in the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/components/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/render/GroundCover.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/TextureGen.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/RegisterUi.h"
#include "game/Register.h"
#include "game/combat/Boss.h"
#include "game/combat/IADino.h"
#include "game/flow/Map.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVConfig.h"
#include "tests/game/common/TestState.h"

namespace fs = std::filesystem;

namespace {

// Folders of data records (not object templates), read by their own loaders; Models holds the
// model descriptions the model generator reads at build time.
const char* DATA_FOLDERS[] = {"Animators", "Data", "Config", "Localization", "Materials", "Models", "Cover"};

std::vector<std::string> JsonResources(const fs::path& root) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        fs::path rel = fs::relative(e.path(), root);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool InDataFolder(const std::string& path) {
    for (const char* f : DATA_FOLDERS)
        if (path.rfind(std::string(f) + "/", 0) == 0) return true;
    return false;
}

nlohmann::json Root(const fs::path& root, const std::string& path) {
    std::ifstream in(root / (path + ".json"));
    return nlohmann::json::parse(in, nullptr, false);
}

// Lines in the load-error form "<file>.json:<line>: ...".
std::vector<std::string> LoadErrors() {
    std::vector<std::string> out;
    for (const engine::LogLine& l : engine::Debug::Lines())
        if (l.level == engine::LogLevel::Error && l.text.find(".json:") != std::string::npos)
            out.push_back(l.text);
    return out;
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterEngineComponents();
        Morvane::RegisterGameComponents();
        Morvane::MVBehaviour::ResetSharedReferences();
        engine::Resources::SetRoots({DINO_CONTENT_DIR, DINO_GENERATED_DIR});
        testkit::UseMemoryStore(store);
        engine::Debug::SetPrinting(false);
        engine::Debug::ClearCapture();
    }
    void TearDown() override {
        engine::Prefs::SetStore(nullptr);
        engine::Debug::SetPrinting(true);
    }
    engine::KeyValueStore store;
    engine::World world;
    engine::AudioSystem audio{true};
    const fs::path content{DINO_CONTENT_DIR};
};

TEST_F(ContentTest, EveryObjectTemplateInstantiatesWithoutALoadError) {
    int templates = 0;
    for (const std::string& path : JsonResources(content)) {
        if (InDataFolder(path)) continue;
        nlohmann::json root = Root(content, path);
        ASSERT_FALSE(root.is_discarded()) << path << " is not valid JSON";
        // Data records elsewhere carry a "type" (pickup effects) or "states" (controllers) at their root.
        if (root.is_object() && (root.contains("type") || root.contains("states"))) continue;
        engine::GameObject* go = engine::InstantiateTemplate(path);
        EXPECT_NE(go, nullptr) << path;
        if (go) engine::DestroyImmediate(go);
        ++templates;
    }
    EXPECT_GT(templates, 100);
    EXPECT_EQ(LoadErrors(), std::vector<std::string>{});
}

TEST_F(ContentTest, EveryAnimationControllerParses) {
    int controllers = 0;
    for (const std::string& path : JsonResources(content)) {
        nlohmann::json root = Root(content, path);
        if (!root.is_object() || !root.contains("states")) continue;
        EXPECT_NE(engine::AnimatorController::Load(path), nullptr) << path;
        ++controllers;
    }
    EXPECT_GE(controllers, 5);
    EXPECT_EQ(LoadErrors(), std::vector<std::string>{});
}

namespace {

// The part named "Torso" under a character's animator.
engine::MeshRenderer* Torso(engine::GameObject* character) {
    for (engine::MeshRenderer* r : character->GetComponentsInChildren<engine::MeshRenderer>())
        if (r->gameObject()->name == "Torso" && engine::Meshes::Data(r->meshId())) return r;
    return nullptr;
}

// Where a point lies on the torso, in the torso mesh's own space.
engine::Vec3 OnTorso(const engine::MeshRenderer& torso, engine::Vec3 world) {
    return engine::Vec3(glm::inverse(torso.transform()->localToWorldMatrix()) * engine::Vec4(world, 1));
}

} // namespace

// Legs and arms stay on their body: through every state of its animation (running, striking,
// dying) each limb's hip keeps its place on the torso, within a fifth of the torso's size.
TEST_F(ContentTest, EveryCharacterKeepsItsLimbsOnItsBodyThroughItsAnimations) {
    int characters = 0;
    for (const std::string& path : JsonResources(content)) {
        bool character = path.rfind("Parts/Bodies/", 0) == 0 || path.rfind("Dinos/", 0) == 0 ||
                         path.rfind("Bosses/", 0) == 0;
        if (!character) continue;
        engine::GameObject* go = engine::InstantiateTemplate(path);
        ASSERT_NE(go, nullptr) << path;
        auto* animator = go->GetComponentInChildren<engine::Animator>();
        const engine::AnimatorController* ctrl = animator ? animator->runtimeController() : nullptr;
        engine::MeshRenderer* torso = animator ? Torso(animator->gameObject()) : nullptr;
        std::vector<engine::Transform*> limbs;
        if (torso)
            for (engine::MeshRenderer* r :
                 animator->gameObject()->GetComponentsInChildren<engine::MeshRenderer>())
                for (engine::Transform* t = r->transform(); t && t != animator->transform(); t = t->parent())
                    if (t->gameObject()->name.rfind("Leg", 0) == 0 ||
                        t->gameObject()->name.rfind("Arm", 0) == 0) {
                        limbs.push_back(t);
                        break;
                    }
        if (!ctrl || limbs.empty()) {
            engine::DestroyImmediate(go);
            continue;
        }
        ++characters;
        const engine::MeshData* mesh = engine::Meshes::Data(torso->meshId());
        float extent = glm::length(mesh->boundsMax - mesh->boundsMin);
        std::vector<engine::Vec3> rest;
        for (engine::Transform* limb : limbs)
            rest.push_back(OnTorso(*torso, limb->position()));
        for (const engine::AnimState& state : ctrl->states) {
            animator->Play(state.name);
            float worst = 0;
            std::string which;
            for (float t = 0; t < state.length; t += 1.f / 30) {
                animator->Step(1.f / 30);
                for (size_t i = 0; i < limbs.size(); ++i) {
                    float drift = glm::length(OnTorso(*torso, limbs[i]->position()) - rest[i]) / extent;
                    if (drift > worst) worst = drift, which = limbs[i]->gameObject()->name;
                }
            }
            EXPECT_LT(worst, 0.2f) << path << ": " << which << " comes off the body in '" << state.name
                                   << "'";
        }
        engine::DestroyImmediate(go);
    }
    EXPECT_GE(characters, 8);
}

// Every arena theme's ground, and any other surface recipe, reads without a stray field.
TEST_F(ContentTest, EveryTextureRecipeReads) {
    std::vector<std::string> recipes = engine::Resources::ListFolder("Materials", {".json"});
    EXPECT_GE(recipes.size(), 5u);
    for (const std::string& path : recipes) {
        engine::TextureRecipe r;
        EXPECT_TRUE(engine::Resources::LoadData(path, r)) << path;
    }
    EXPECT_EQ(LoadErrors(), std::vector<std::string>{});
}

// Each arena names a ground cover that reads, whose meshes all exist, and that lays pieces on
// its floor when the level is made.
TEST_F(ContentTest, EveryArenaLaysItsGroundCover) {
    std::vector<std::string> maps = engine::Resources::ListFolder("Maps", {".json"});
    ASSERT_GE(maps.size(), 20u);
    for (const std::string& path : maps) {
        SCOPED_TRACE(path);
        engine::GameObject* map = engine::InstantiateTemplate(path);
        ASSERT_NE(map, nullptr);
        auto* env = map->GetComponent<engine::Environment>();
        ASSERT_NE(env, nullptr);
        EXPECT_FALSE(env->groundCover.empty());
        engine::GroundCoverSpec spec;
        EXPECT_TRUE(engine::Resources::LoadData(env->groundCover.path, spec));
        const engine::GroundCoverLayer* layer = engine::GroundCover::Of(map->world());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->owner, env->GetInstanceID());
        EXPECT_EQ(layer->batches.size(), spec.kinds.size())
            << "a kind whose mesh is missing, or that lays nothing";
        EXPECT_GT(layer->Count(), 300u);
        engine::GroundCover::Clear(map->world());
        engine::DestroyImmediate(map);
    }
    EXPECT_EQ(LoadErrors(), std::vector<std::string>{});
}

TEST_F(ContentTest, TheConfigurationReadsWithoutErrors) {
    EXPECT_TRUE(Morvane::MVConfig::Load());
    EXPECT_EQ(LoadErrors(), std::vector<std::string>{});
}

TEST_F(ContentTest, TheGameSceneRunsItsFirstFramesWithoutErrors) {
    ASSERT_NE(engine::InstantiateTemplate("MVManager"), nullptr);
    ASSERT_NE(engine::InstantiateTemplate("Scenes/Game"), nullptr);
    for (int i = 0; i < 30; ++i)
        world.Frame(1 / 60.f);
    std::vector<std::string> errors;
    for (const engine::LogLine& l : engine::Debug::Lines())
        if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

// The kill counter starts from the enemies that count themselves once the in-game screen shows,
// which are those of the spawn group: an arena with a counted enemy outside the group reads
// "0/1" on an arena of three, and "3/1" after three kills. So every enemy the level must beat
// stands inside the spawn group and adds itself to the counter (no invocation among them).
TEST_F(ContentTest, EveryLevelKeepsItsCountedEnemiesInsideTheSpawnGroup) {
    int levels = 0;
    for (const std::string& path : JsonResources(content / "Maps")) {
        engine::GameObject* go = engine::InstantiateTemplate("Maps/" + path);
        ASSERT_NE(go, nullptr) << path;
        auto* map = go->GetComponent<Morvane::Map>();
        ASSERT_NE(map, nullptr) << path;
        ASSERT_NE(map->toSpawnOnStart(), nullptr) << path;
        const engine::Transform* group = map->toSpawnOnStart()->transform();
        EXPECT_FALSE(map->tabEnemy().empty()) << path << " has nothing to beat";
        for (const auto& enemy : map->tabEnemy()) {
            ASSERT_TRUE(enemy) << path;
            EXPECT_TRUE(enemy->transform()->IsChildOf(group))
                << path << ": " << enemy->Path() << " is counted but stands outside "
                << Morvane::Map::TO_SPAWN;
            auto* dino = enemy->GetComponent<Morvane::EnemyDino>();
            EXPECT_TRUE(enemy->GetComponent<Morvane::Boss>() || (dino && !dino->IsAnInvocation()))
                << path << ": " << enemy->Path() << " must be beaten but does not add itself to the counter";
        }
        engine::DestroyImmediate(go);
        ++levels;
    }
    EXPECT_GE(levels, 20);
}

} // namespace
