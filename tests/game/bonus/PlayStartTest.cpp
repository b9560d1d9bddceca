// What a player sees around the play button on the real game scene: the stand
// dinosaur behind the bonus offer, a double press on play, the babies at their
// drop points and the burn of the fire spiral. The arenas put the spawn point
// away from the world's origin, so that "at the spawn point" and "left at the
// origin" tell apart.
#include <nlohmann/json.hpp>

#include "BonusFixture.h"
#include "engine/ui/Selectable.h"
#include "game/bonus/BonusController.h"
#include "game/bonus/BonusMenu.h"
#include "game/combat/IADino.h"
#include "game/customisation/DinoPositionInCustom.h"
#include "game/customisation/StandMeshes.h"
#include "game/customisation/UIMenuManager.h"

namespace bonustest {
namespace {

const engine::Vec3 SPAWN{20, 0, -30};

class PlayStartTest : public BonusFixture {
protected:
    void SetUp() override {
        BonusFixture::SetUp();
        const std::string map =
            R"({"name": "Arena", "components": [{"type": "Map", "isBoss": false}],
            "children": [
              {"name": "Ground", "position": [0, -0.5, 0], "scale": [200, 1, 200],
               "components": [{"type": "BoxCollider"}]},
              {"name": "PlayerSpawnPoint", "position": [20, 0, -30]},
              {"name": "ToSpawn"},
              {"name": "Far", "template": "Dinos/EnemyRaptor", "position": [-80, 0, 80]}]})";
        for (int i = 0; i < 20; ++i)
            Write("Maps/Map" + std::to_string(i), map);
    }
    UIMenuManager* Menu() const { return world->FindObjectOfType<UIMenuManager>(); }
    BonusMenu* Offer() const { return dynamic_cast<BonusMenu*>(game->menuHome->bonusMenu.get()); }
    void DeclineOffer() {
        if (BonusMenu* offer = Offer(); offer && offer->gameObject()->activeInHierarchy() && offer->bNoThanks)
            offer->bNoThanks->Click();
        Step(3);
    }
    bool PressPlay() const { return game->menuHome->bPlay->Click(); }
    std::vector<AllyDino*> Babies() const {
        std::vector<AllyDino*> out;
        for (AllyDino* a : world->FindObjectsOfType<AllyDino>())
            if (a->transform()->parent() == game->map->transform()) out.push_back(a);
        return out;
    }
    // Copies of the stand dinosaur at the scene's top level (the look of a game,
    // whether or not the user's dinosaur adopted it).
    int LooseLooks() const {
        int n = 0;
        for (engine::GameObject* root : world->roots())
            n += root->name.rfind("Dinosaur", 0) == 0 &&
                 root->GetComponentInChildren<DinoPositionInCustom>(true);
        return n;
    }
    static void ExpectNear(engine::Vec3 got, engine::Vec3 want, float tolerance, const std::string& what) {
        EXPECT_LT(glm::length(got - want), tolerance)
            << what << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
    }
};

TEST_F(PlayStartTest, TheAssembledDinosaurStandsAtTheSpawnPointBehindTheBonusOffer) {
    Launch(2);
    Step(3);
    ASSERT_TRUE(Offer() && Offer()->gameObject()->activeInHierarchy()) << "level 2 offers a bonus";
    EXPECT_FALSE(game->menuHome->customMenu->activeSelf());
    engine::GameObject* stand = Menu()->GetCurrentDino();
    ASSERT_TRUE(stand && stand->activeInHierarchy());
    ASSERT_NE(stand->GetComponentInChildren<DinoPositionInCustom>(), nullptr) << "the stand holds a body";
    EXPECT_NE(stand->GetComponentInChildren<engine::Animator>(), nullptr);
    // On the display stand at the spawn point.
    ExpectNear(stand->transform()->position(), SPAWN + engine::Vec3(0, STAND_TOP, 0), 1e-3f,
               "stand behind the offer");

    // Closing the offer shows the panel: still one body, at the same place.
    DeclineOffer();
    EXPECT_TRUE(game->menuHome->customMenu->activeSelf());
    EXPECT_EQ(stand->GetComponentsInChildren<DinoPositionInCustom>().size(), 1u);
    ExpectNear(stand->transform()->position(), SPAWN + engine::Vec3(0, STAND_TOP, 0), 1e-3f,
               "stand after the offer");
    EXPECT_EQ(Errors(), "");
}

TEST_F(PlayStartTest, ASecondPressBeforeTheGameStartsIsIgnored) {
    for (int gap : {0, 1, 5}) { // frames between the presses, all within the start delay
        Launch(2);
        BonusModule::UnlockBonus("BABIES", 1);
        Step(2);
        DeclineOffer();
        ASSERT_TRUE(PressPlay());
        Step(gap);
        PressPlay();
        Seconds(0.3f);
        ASSERT_EQ(game->state(), States::Playing) << gap;
        EXPECT_EQ(Babies().size(), 3u) << gap;
        EXPECT_EQ(LooseLooks(), 0) << gap << ": the only look is the user's dinosaur's";
        ASSERT_TRUE(game->playerDino) << gap;
        EXPECT_EQ(game->playerDino->transform()->parent(), Player::PLAYER->transform()) << gap;
    }
    // After a return home, play starts a game again.
    game->Lose();
    Step();
    game->SetState(States::Home);
    Step(2);
    DeclineOffer();
    ASSERT_TRUE(PressPlay());
    Seconds(0.3f);
    EXPECT_EQ(game->state(), States::Playing);
}

TEST_F(PlayStartTest, TheBabiesStayWhereTheyWereDroppedAndKeepTheModelAnchor) {
    Launch(2);
    BonusModule::UnlockBonus("BABIES", 1);
    Step(2);
    DeclineOffer();
    ASSERT_TRUE(PressPlay());
    Seconds(0.15f); // the start, and a few frames for every copy's first step
    Player* p = Player::PLAYER.get();
    ASSERT_EQ(game->state(), States::Playing);
    ExpectNear(p->transform()->position(), SPAWN, 0.05f, "the user's dinosaur");
    const std::vector<AllyDino*> babies = Babies();
    ASSERT_EQ(babies.size(), 3u);
    const engine::Vec3 offsets[] = {{-3, 0, 0}, {3, 0, 0}, {0, 0, -3}};
    for (size_t i = 0; i < 3; ++i) {
        const std::string what = "baby " + std::to_string(i);
        // Dropped a frame or two ago: only the first steps of their walk.
        ExpectNear(babies[i]->transform()->position(), SPAWN + offsets[i], 0.6f, what);
        // The body model worn by the baby still carries the anchor a dash looks
        // for.
        auto* anchor = babies[i]->gameObject()->GetComponentInChildren<DinoPositionInCustom>();
        ASSERT_NE(anchor, nullptr) << what;
        EXPECT_EQ(anchor->transform()->localPosition(), engine::Vec3(0)) << what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(PlayStartTest, TheFireSpiralBurnsThreePerPhysicsStep) {
    Launch(2);
    BonusModule::UnlockBonus("FIRE", 1);
    Step(2);
    DeclineOffer();
    ASSERT_TRUE(PressPlay());
    Seconds(0.3f);
    Player* p = Player::PLAYER.get();
    ASSERT_TRUE(p && p->bonusController && p->bonusController->spiralFire());
    ASSERT_TRUE(p->bonusController->spiralFire()->activeInHierarchy());
    engine::GameObject* go = engine::InstantiateTemplate("Dinos/EnemyRaptor", game->map->transform());
    ASSERT_NE(go, nullptr);
    go->transform()->SetPosition(p->transform()->position() + engine::Vec3(2, 0, 0));
    auto* dino = go->GetComponent<EnemyDino>();
    ASSERT_NE(dino, nullptr);
    std::string error;
    ASSERT_TRUE(engine::WriteField(*dino, "_maxHp", 1e4, &error)) << error;
    ASSERT_TRUE(engine::WriteField(*dino, "_currentHp", 1e4, &error)) << error;
    dino->SetEnabled(false); // it stands still in the flames
    Step(2);
    const float hpBefore = dino->CurrentHp();
    const double before = engine::Time::fixedTime();
    Seconds(2.f);
    const double seconds = engine::Time::fixedTime() - before;
    const float perSecond = (hpBefore - dino->CurrentHp()) / float(seconds);
    // One collider of the raptor in the spiral, 3 per physics step of 0.02 s.
    EXPECT_NEAR(perSecond, 3.f / engine::Time::fixedDeltaTime(), 3.f) << "burnt over " << seconds << " s";
}

} // namespace
} // namespace bonustest
