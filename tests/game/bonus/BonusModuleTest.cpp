// The bonus module on the real game scene: counts of games, bonuses held for good, level
// exclusions and searches by key.
#include <nlohmann/json.hpp>

#include "BonusFixture.h"
#include "engine/assets/Template.h"
#include "game/bonus/BonusController.h"

namespace bonustest {
namespace {

class BonusModuleTest : public BonusFixture {
protected:
    // Gives null when there is no player or no bonus controller. The spiral itself is returned
    // whether it is on or off, so callers check activeSelf.
    engine::GameObject* Spiral() const {
        Player* p = world->FindObjectOfType<Player>(true);
        return p && p->bonusController ? p->bonusController->spiralFire() : nullptr;
    }
};

TEST_F(BonusModuleTest, TheSceneBuildsEveryBonusUnderTheGameInactive) {
    Launch();
    EXPECT_EQ(Errors(), "");
    // Each template listed in bonuses must have produced one instance; a path that failed to load
    // would make the numbers differ.
    ASSERT_EQ(module->bonusInstances().size(), module->bonuses.size());
    // The order is that of the module's list, and all four count as inactive because nothing has
    // been unlocked.
    EXPECT_EQ(Keys(BonusModule::GetInactiveBonuses()), "GIANT,BABIES,FIRE,EXPLOSION");
    for (auto& b : module->bonusInstances()) {
        EXPECT_EQ(b->transform()->parent(), game->transform()) << b->key;
        EXPECT_FALSE(b->sprite.empty()) << b->key;
    }
    ASSERT_NE(Spiral(), nullptr) << "the user's dinosaur carries the fire spiral";
    EXPECT_FALSE(Spiral()->activeSelf());
}

TEST_F(BonusModuleTest, ABonusForTwoGamesIsOnInTheNextTwoAndOffInTheThird) {
    Launch();
    BonusModule::UnlockBonus("FIRE", 2);
    struct Game {
        bool win;
        bool onDuringPlay;
        int leftAfter;
    } games[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const auto& g : games) {
        game->SetState(States::Playing);
        EXPECT_EQ(Spiral()->activeSelf(), g.onDuringPlay);
        g.win ? game->Win() : game->Lose();
        EXPECT_EQ(Find("FIRE")->persistence(), g.leftAfter);
        // Its effect stays until the next game starts.
        EXPECT_EQ(Spiral()->activeSelf(), g.onDuringPlay);
        game->SetState(States::Home);
        Step();
    }
    EXPECT_EQ(store.GetInt("BONUSFIRE", -5), 0) << "the games left are stored, down to none";
}

TEST_F(BonusModuleTest, ABonusForGoodAndTheGamesLeftOfAnotherAreStoredAndBackAfterARestart) {
    Launch();
    BonusModule::UnlockBonus("GIANT", BonusModule::FULLY_UNLOCK);
    BonusModule::UnlockBonus("BABIES", 3);
    EXPECT_EQ(engine::Prefs::GetInt("BONUSGIANT", 0), -1);
    EXPECT_EQ(engine::Prefs::GetInt("BONUSBABIES", 0), 3);
    for (int i = 0; i < 3; ++i)
        PlayOneGame(i % 2 == 0);
    EXPECT_EQ(Find("GIANT")->persistence(), -1);
    EXPECT_EQ(Find("BABIES")->persistence(), 0);

    BonusModule::UnlockBonus("BABIES", 3);
    PlayOneGame(true);
    Relaunch();
    EXPECT_EQ(Find("GIANT")->persistence(), -1);
    EXPECT_EQ(Find("BABIES")->persistence(), 2) << "the games left survive the application";
    BonusModule::UnlockBonus("GIANT", 2);
    EXPECT_EQ(engine::Prefs::GetInt("BONUSGIANT", 0), -1) << "a bonus held for good stays held in the store";
    game->SetState(States::Playing);
    EXPECT_TRUE(world->FindObjectOfType<Player>(true)->IsGiant());
    EXPECT_TRUE(world->FindObjectOfType<Player>(true)->Babies());
}

TEST_F(BonusModuleTest, AnExcludedBonusIsNeitherListedNorActivatedButStillCountedDown) {
    // The second key belongs to no bonus, and such an entry must not disturb the exclusion of
    // FIRE.
    WriteArenas(R"(["FIRE", "NOSUCHBONUS"])");
    Launch();
    BonusModule::UnlockBonus("FIRE", 2);
    BonusModule::UnlockBonus("BABIES", 2);
    BonusModule::Reset(); // the bonus menu does this on every home visit
    EXPECT_FALSE(BonusModule::IsBonusActive("FIRE"));
    EXPECT_TRUE(BonusModule::IsBonusActive("BABIES"));
    EXPECT_EQ(Keys(BonusModule::GetActiveBonuses()), "BABIES");
    // FIRE is missing from both lists: it is excluded here, so it can be neither running nor
    // offered. BABIES is missing because it is running.
    EXPECT_EQ(Keys(BonusModule::GetInactiveBonuses()), "GIANT,EXPLOSION");
    Spiral()->SetActive(true); // left on by an earlier game
    game->SetState(States::Playing);
    // Starting a game switches the effects off before it applies the allowed ones, so an excluded
    // bonus does not carry over.
    EXPECT_FALSE(Spiral()->activeSelf());
    EXPECT_TRUE(world->FindObjectOfType<Player>(true)->Babies());
    game->Win();
    // Both go from 2 to 1: the countdown looks only at the number of games and not at the
    // exclusion.
    EXPECT_EQ(Find("FIRE")->persistence(), 1);
    EXPECT_EQ(Find("BABIES")->persistence(), 1);
}

TEST_F(BonusModuleTest, ExclusionsFollowTheComingArena) {
    WriteArena(1, R"(["FIRE"])"); // level 2
    WriteArena(2, "[]");          // level 3
    Launch(2);
    BonusModule::UnlockBonus("FIRE", 2);
    EXPECT_FALSE(BonusModule::IsBonusActive("FIRE"));
    // FIRE is counted down from 2 to 1 by this win although it had no effect. A count of 1 would
    // have been used up before the arena that allows it.
    PlayOneGame(true); // on to level 3, whose arena allows it
    EXPECT_EQ(game->map->gameObject()->name, "Arena2");
    EXPECT_TRUE(BonusModule::IsBonusActive("FIRE"));
    game->SetState(States::Playing);
    EXPECT_TRUE(Spiral()->activeSelf());
}

TEST_F(BonusModuleTest, SearchesByKeyFindTheFirstBonusWithThatKey) {
    // The twin is of another type but has the same key, so the log messages below can tell which
    // of the two was switched.
    Write("Bonus/BearTwin", R"({"name": "BearTwin", "components": [{"type": "Hotdog", "key": "BEAR"}]})");
    Write("Bonus/Pair", R"({"name": "Pair", "components": [{"type": "BonusModule",
        "bonuses": ["Bonus/Bear", "Bonus/BearTwin"]}]})");
    // The module runs alone in a new world, without the game scene, so the instances are reset by
    // hand here as Launch would do.
    world = std::make_unique<engine::World>();
    MVBehaviour::ResetSharedReferences();
    BonusModule::ResetInstance();
    ASSERT_NE(engine::InstantiateTemplate("Bonus/Pair"), nullptr);
    module = BonusModule::Instance();
    ASSERT_NE(module, nullptr);
    // The instances follow the order of the list in the template, which is what makes one of them
    // the first.
    Bonus* first = module->bonusInstances()[0].get();
    Bonus* twin = module->bonusInstances()[1].get();

    BonusModule::UnlockBonus("BEAR", 1);
    EXPECT_EQ(first->persistence(), 1);
    EXPECT_EQ(twin->persistence(), 0);
    first->SetPersistence(0);
    twin->SetPersistence(2);
    EXPECT_FALSE(BonusModule::IsBonusActive("BEAR")) << "only the first is looked at";
    // An unknown key changes nothing and must not fall back to some other bonus.
    BonusModule::UnlockBonus("NOSUCHBONUS", 4);
    EXPECT_EQ(twin->persistence(), 2);
    // The change of state goes through the bonuses themselves and not through the key search. Both
    // are deactivated, and then the twin is activated by its own count of 2, although
    // IsBonusActive has just said no for their key.
    module->UpdateBonusesOnState(States::Playing);
    EXPECT_EQ(LogCount("bear deactivated"), 1);
    EXPECT_EQ(LogCount("hotdog deactivated"), 1);
    EXPECT_EQ(LogCount("hotdog activated"), 1);
    EXPECT_EQ(LogCount("bear activated"), 0);
}

TEST_F(BonusModuleTest, ASecondModuleRemovesItselfAndLeavesTheFirstInCharge) {
    Launch();
    // Counted before the second module is created, so that bonuses it might add under the game
    // would show.
    const size_t children = game->transform()->childCount();
    engine::GameObject* extra = engine::InstantiateTemplate("Bonus/BonusModule");
    ASSERT_NE(extra, nullptr);
    // The removal is checked after a frame. Only the component goes, and the object that carried
    // it can still be asked for it.
    Step();
    EXPECT_EQ(BonusModule::Instance(), module);
    EXPECT_EQ(extra->GetComponent<BonusModule>(), nullptr);
    EXPECT_EQ(game->transform()->childCount(), children) << "no second set of bonuses";
    BonusModule::UnlockBonus("FIRE", 1);
    game->SetState(States::Playing);
    game->Lose();
    EXPECT_EQ(Find("FIRE")->persistence(), 0) << "counted down once";
}

TEST_F(BonusModuleTest, TheArenasExcludeOnlyBonusesTheGameHas) {
    Launch();
    int arenasWithExclusions = 0;
    // No arena is written in this test, so the folder holds the game's own arenas, and the check
    // covers the real content.
    for (const std::string& path : engine::Resources::ListFolder("Maps", {".json"})) {
        const engine::Template* t = engine::Resources::LoadTemplate(path);
        ASSERT_NE(t, nullptr) << path;
        // A template without components gives an empty list here and is passed over.
        for (const auto& c : t->root.value("components", engine::Json::array())) {
            if (c.value("type", "") != "ExcludeBonus") continue;
            ++arenasWithExclusions;
            for (const auto& key : c.value("bonuses", engine::Json::array()))
                EXPECT_NE(Find(key.get<std::string>()), nullptr) << path << " excludes " << key;
        }
    }
    // Without this the loops could find no exclusion at all and the test would pass having checked
    // nothing.
    EXPECT_GT(arenasWithExclusions, 0);
}

} // namespace
} // namespace bonustest
