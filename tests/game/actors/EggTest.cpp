// Eggs: the hatching (shells, the summoned dinosaur under the level heading for the user's
// dinosaur, the burst), and that an egg hatches only once.
#include "game/combat/Egg.h"
#include "ActorsFixture.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Effects.h"
#include "game/combat/IADino.h"
#include "game/flow/Map.h"

namespace actorstest {
namespace {

using Morvane::Egg;

class EggTest : public ActorsFixture {
protected:
    void SetUp() override {
        ActorsFixture::SetUp();
        game = world->CreateGameObject("Game")->AddComponent<Morvane::Game>();
        Frames(1);
        level = MakeLevel();
        game->map = level->GetComponent<Morvane::Map>();
        game->SetState(Morvane::Game::States::Playing);
    }
    // A walkable level with its spawn group, spawn point, one enemy and one egg.
    engine::GameObject* MakeLevel() {
        world->BeginBatch();
        engine::GameObject* root = world->CreateGameObject("Level");
        engine::GameObject* ground = world->CreateGameObject("Ground", root->transform());
        ground->transform()->SetPosition(engine::Vec3(0, -0.5f, 0));
        ground->AddComponent<engine::BoxCollider>()->size = engine::Vec3(120, 1, 120);
        world->CreateGameObject("ToSpawn", root->transform());
        world->CreateGameObject("PlayerSpawnPoint", root->transform());
        // One enemy left standing, so the level is not won at once.
        engine::GameObject* guard = world->CreateGameObject("Guard", root->transform());
        guard->transform()->SetPosition(engine::Vec3(50, 0, -50));
        guard->AddComponent<Morvane::EnemyDino>();
        root->AddComponent<engine::NavMeshSurface>()->key = "actors-egg-level";
        root->AddComponent<Morvane::Map>();
        world->EndBatch();
        engine::GameObject* egg = engine::InstantiateTemplate("Props/Egg", root->transform());
        egg->transform()->SetPosition(EGG_AT);
        return root;
    }
    Egg* TheEgg() const { return level->transform()->Find("Egg")->gameObject()->GetComponent<Egg>(); }
    engine::GameObject* Part(const char* name) const {
        return level->transform()->Find(std::string("Egg/") + name)->gameObject();
    }
    size_t Hatchlings() const { return world->FindAllByName("EnemyHatchling").size(); }

    static constexpr engine::Vec3 EGG_AT{-5, 0, 0};
    Morvane::Game* game = nullptr;
    engine::GameObject* level = nullptr;
};

TEST_F(EggTest, AClosedEggHatchesOnceIntoADinosaurHeadingForTheUser) {
    Morvane::Player* player = SpawnPlayer(engine::Vec3(15, 0, 10));
    Frames(1);
    EXPECT_FALSE(Part("Open")->activeSelf());
    EXPECT_TRUE(Part("Closed")->activeSelf());
    Egg* egg = TheEgg();
    ASSERT_NE(egg, nullptr);
    const engine::Vec3 userAtHatching = player->transform()->position();

    engine::GameObject* dino = egg->OpenEgg();
    ASSERT_NE(dino, nullptr);
    EXPECT_EQ(egg->OpenEgg(), nullptr); // the same frame, before the component is gone
    EXPECT_EQ(Hatchlings(), 1u);
    EXPECT_TRUE(Part("Open")->activeSelf());
    EXPECT_FALSE(Part("Closed")->activeSelf());
    EXPECT_TRUE(Part("Hatch")->GetComponent<engine::ParticleSystem>()->isPlaying());
    EXPECT_EQ(dino->transform()->parent(), level->transform());
    EXPECT_NEAR(dino->transform()->position().x, EGG_AT.x, 1e-3f);
    EXPECT_NEAR(dino->transform()->position().z, EGG_AT.z, 1e-3f);
    engine::Vec3 toUser = glm::normalize(userAtHatching - EGG_AT);
    EXPECT_GT(glm::dot(dino->transform()->forward(), toUser), 0.999f);
    auto* agent = dino->GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->destination().x, userAtHatching.x, 0.5f);
    EXPECT_NEAR(agent->destination().z, userAtHatching.z, 0.5f);

    // The user moves on; the hatchling keeps the spot of the hatching for a while...
    player->gameObject()->GetComponent<engine::NavMeshAgent>()->Warp(engine::Vec3(-30, 0, -30));
    Frames(3);
    EXPECT_NEAR(agent->destination().x, userAtHatching.x, 0.5f);
    // ...and then goes its own way after the user.
    Step(6);
    EXPECT_NEAR(agent->destination().x, -30, 1);
    EXPECT_NEAR(agent->destination().z, -30, 1);

    // The open shell stays; the egg is no more.
    EXPECT_EQ(TheEgg(), nullptr);
    EXPECT_TRUE(Part("Open")->activeInHierarchy());
    EXPECT_EQ(Hatchlings(), 1u);
}

TEST_F(EggTest, TheDeveloperSwitchHatchesOnTheNextFrameOnlyOnce) {
    SpawnPlayer(engine::Vec3(15, 0, 10));
    Egg* egg = TheEgg();
    egg->cheatOpenEgg = true;
    EXPECT_EQ(Hatchlings(), 0u);
    Frames(1);
    EXPECT_EQ(Hatchlings(), 1u);
    Frames(5);
    EXPECT_EQ(Hatchlings(), 1u);
    EXPECT_EQ(SoundsNamed("EggCrack").size(), 1u) << "the egg cracks audibly, once";
}

TEST_F(EggTest, WithoutAUserTheDinosaurStillHatchesWhereTheEggLies) {
    engine::GameObject* dino = TheEgg()->OpenEgg();
    ASSERT_NE(dino, nullptr);
    EXPECT_NEAR(dino->transform()->position().x, EGG_AT.x, 1e-3f);
    EXPECT_EQ(dino->transform()->parent(), level->transform());
}

} // namespace
} // namespace actorstest
