// The home screen's rewarded bonus offer: when it is offered, what it offers, the rewarded
// flow with its green button and fading decline button, and declining.
#include <set>

#include "BonusFixture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/bonus/BonusMenu.h"
#include "game/services/MvTranslatedText.h"

namespace bonustest {
namespace {

class BonusMenuTest : public BonusFixture {
protected:
    // Hides the fixture's Launch and adds the menu pointer, which has to be looked up anew because
    // each launch creates a new scene. Relaunch in the base class still calls the base version and
    // would leave menu pointing at the old one.
    void Launch(int level = 2, const char* adsMode = "instant") {
        BonusFixture::Launch(level, adsMode);
        // The cast is needed to reach the persistence of the rewarded offer, which the tests
        // compare with what a bonus was given.
        menu = dynamic_cast<BMReward*>(game->menuHome->bonusMenu.get());
        ASSERT_NE(menu, nullptr);
        Step(3); // the ads service fills its first placement
    }
    // A button whose destruction has been requested is still a child until the request is carried
    // out, so it is skipped here. Children that are not bonus buttons are ignored as well.
    std::vector<BonusButton*> Offered() const {
        std::vector<BonusButton*> out;
        for (engine::Transform* t : menu->content()->transform()->children())
            if (!t->gameObject()->IsDestroyRequested())
                if (auto* b = t->gameObject()->GetComponent<BonusButton>()) out.push_back(b);
        return out;
    }
    bool MenuOpen() const { return menu->gameObject()->activeSelf(); }
    bool AssemblyShown() const { return game->menuHome->customMenu->activeSelf(); }
    engine::Image* NoThanksImage() const {
        return menu->bNoThanks->gameObject()->GetComponent<engine::Image>();
    }

    BMReward* menu = nullptr;
};

TEST_F(BonusMenuTest, TheFirstLevelNeverOffersABonus) {
    Launch(1);
    EXPECT_EQ(Errors(), "");
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(AssemblyShown());
    EXPECT_TRUE(Offered().empty());
}

TEST_F(BonusMenuTest, OffersUpToTwoDistinctAllowedInactiveBonuses) {
    struct Case {
        const char* excluded;
        size_t offered;
        const char* only; // the one bonus left, when one is offered
    } cases[] = {{"[]", 2, ""},
                 {R"(["GIANT", "BABIES", "FIRE"])", 1, "EXPLOSION"},
                 {R"(["GIANT", "BABIES", "FIRE", "EXPLOSION"])", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.excluded);
        WriteArenas(c.excluded);
        Launch(2);
        std::vector<BonusButton*> offered = Offered();
        ASSERT_EQ(offered.size(), c.offered);
        EXPECT_EQ(MenuOpen(), c.offered > 0);
        EXPECT_EQ(AssemblyShown(), c.offered == 0);
        std::set<std::string> keys;
        for (BonusButton* b : offered) {
            keys.insert(b->data()->key);
            auto* name = b->tName->gameObject()->GetComponent<MvTranslatedText>();
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->key, "BONUS_" + b->data()->key); // the bonus's name, translated
            ASSERT_NE(b->tInfo, nullptr) << "what the bonus does";
            auto* info = b->tInfo->gameObject()->GetComponent<MvTranslatedText>();
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->key, "BONUS_INFO_" + b->data()->key);
            EXPECT_EQ(b->iIcon->sprite, b->data()->sprite);
            EXPECT_TRUE(b->bActivate->interactable);
        }
        EXPECT_EQ(keys.size(), c.offered) << "two different bonuses";
        if (c.offered == 1) {
            EXPECT_EQ(*keys.begin(), c.only);
        }
    }
}

TEST_F(BonusMenuTest, ARunningBonusKeepsTheOfferClosed) {
    Launch(2);
    // One game is allowed, so the loss takes the count from 1 to 0. No bonus is running on the
    // return home, and the offer opens.
    BonusModule::UnlockBonus("BABIES", 1);
    game->SetState(States::Playing);
    game->SetState(States::Lose); // the count of games runs out here
    game->SetState(States::Home);
    Step();
    EXPECT_TRUE(MenuOpen());
    // A value of -1 means held for good. The game played next does not use it up, so the bonus
    // still counts as running and the offer stays closed.
    BonusModule::UnlockBonus("BABIES", -1);
    PlayOneGame();
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(AssemblyShown());
    EXPECT_TRUE(Offered().empty());
}

TEST_F(BonusMenuTest, AGrantedRewardTurnsTheButtonGreenFadesTheDeclineButtonAndClosesTheOffer) {
    Launch(2);
    ASSERT_FALSE(Offered().empty());
    BonusButton* won = Offered()[0];
    const std::string key = won->data()->key;
    ASSERT_TRUE(won->bActivate->Click());
    Step(2); // the placement shows and closes with its reward
    // The reward gives the bonus as many games as the menu's persistence says.
    EXPECT_EQ(won->data()->persistence(), menu->persistence);
    EXPECT_TRUE(BonusModule::IsBonusActive(key));
    EXPECT_FALSE(won->bActivate->interactable);
    EXPECT_EQ(won->bActivate->gameObject()->GetComponent<engine::Image>()->color, engine::Color(0, 1, 0, 1));
    EXPECT_TRUE(menu->bNoThanks->gameObject()->activeSelf()) << "still fading";
    // Two frames after the press the fade has begun but is not over: the alpha is below 1 and the
    // button is still active.
    EXPECT_LT(NoThanksImage()->color.a, 1.f);
    EXPECT_TRUE(MenuOpen());
    // Seconds runs for at least the whole fade time, on top of the two frames already run, so the
    // fade must have ended.
    Seconds(BMReward::FADE_TIME);
    EXPECT_FALSE(menu->bNoThanks->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(NoThanksImage()->color.a, 0.f);
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(AssemblyShown());
    EXPECT_EQ(Offered().size(), 2u) << "the buttons stay until the next hide";
}

TEST_F(BonusMenuTest, AFailedRewardLeavesTheOfferOpenAndTheButtonPressable) {
    // In this ads mode the press is accepted but no reward comes back, so the bonus keeps its
    // count of 0 and the button does not turn green.
    Launch(2, "never");
    ASSERT_FALSE(Offered().empty());
    BonusButton* b = Offered()[0];
    ASSERT_TRUE(b->bActivate->Click());
    Step(2);
    EXPECT_EQ(b->data()->persistence(), 0);
    EXPECT_TRUE(b->bActivate->interactable);
    EXPECT_NE(b->bActivate->gameObject()->GetComponent<engine::Image>()->color, engine::Color(0, 1, 0, 1));
    EXPECT_TRUE(MenuOpen());
    EXPECT_TRUE(menu->bNoThanks->gameObject()->activeSelf());
    EXPECT_FALSE(AssemblyShown());
}

TEST_F(BonusMenuTest, DecliningClosesTheOfferAndBringsTheAssemblyPanelBack) {
    Launch(2);
    ASSERT_FALSE(Offered().empty());
    ASSERT_TRUE(menu->bNoThanks->Click());
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(AssemblyShown());
    // After declining, the offered buttons are gone a frame later, unlike after a granted reward,
    // where they stay for the time being.
    Step();
    EXPECT_TRUE(Offered().empty());
    EXPECT_TRUE(BonusModule::GetActiveBonuses().empty());
}

TEST_F(BonusMenuTest, AWonBonusIsOfferedAgainOnceItsGamesAreOver) {
    Launch(2);
    ASSERT_FALSE(Offered().empty());
    // The key is copied as a string, because the button it comes from does not outlast the games
    // played below.
    const std::string key = Offered()[0]->data()->key;
    ASSERT_TRUE(Offered()[0]->bActivate->Click());
    Seconds(1);
    ASSERT_TRUE(BonusModule::IsBonusActive(key));
    // The reward lasts two games: this one takes the count from 2 to 1 and keeps the offer closed,
    // and the next takes it to 0 and opens it.
    PlayOneGame(); // level 3: one game left
    EXPECT_FALSE(MenuOpen());
    PlayOneGame(); // level 4: run out
    EXPECT_TRUE(MenuOpen());
    EXPECT_EQ(Offered().size(), 2u);
    EXPECT_TRUE(menu->bNoThanks->gameObject()->activeSelf());
    // The earlier fade left the alpha at 0, so it has to be set back when the offer opens, or the
    // decline button would be active but invisible.
    EXPECT_FLOAT_EQ(NoThanksImage()->color.a, 1.f) << "the decline button is whole again";
}

} // namespace
} // namespace bonustest
