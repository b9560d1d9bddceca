// The lose screen's summary: the level, the enemies defeated counting up, the next part with
// the progress kept (a loss takes none of it), the every-part line once the track is done, and
// the tip that changes from one loss to the next.
#include <fstream>
#include <set>

#include "UnlockFixture.h"
#include "game/customisation/LoseSummary.h"
#include "game/services/GameServices.h"
#include "game/services/MvTranslatedText.h"

namespace unlocktest {
namespace {

class LoseSummaryTest : public UnlockFixture {
protected:
    void SetUp() override {
        UnlockFixture::SetUp();
        engine::Debug::SetPrinting(false);
    }
    // A game lost after `kills` of `enemies` fell.
    void LoseGame(int kills, int enemies) {
        game->SetState(Game::States::Playing);
        for (int i = 0; i < enemies; ++i)
            game->AddAnEnemy();
        for (int i = 0; i < kills; ++i)
            game->MobHaveBeenKilled();
        game->Lose();
        summary = game->menuLose->gameObject()->GetComponent<LoseSummary>();
        ASSERT_NE(summary, nullptr);
    }
    static std::string KeyOf(engine::Text* t) {
        auto* tr = t ? t->gameObject()->GetComponent<MvTranslatedText>() : nullptr;
        return tr ? tr->key : "";
    }
    LoseSummary* summary = nullptr;
};

TEST_F(LoseSummaryTest, ShowsTheLevelTheKillsCountingUpAndTheProgressKept) {
    engine::Prefs::SetInt("LEVEL1", 2); // halfway from step 1 to step 3
    Build(Track036());
    LoseGame(3, 4);
    Step();
    auto* level = summary->levelLabel->gameObject()->GetComponent<MvTranslatedText>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->key, "LEVEL");
    EXPECT_EQ(level->args, std::vector<std::string>{"2"});
    EXPECT_EQ(summary->killsText->text, "0/4") << "the count starts from nothing";
    Seconds(2.f);
    EXPECT_EQ(summary->killsText->text, "3/4");
    EXPECT_FLOAT_EQ(summary->killsFill->fillAmount, 0.75f);
    EXPECT_TRUE(summary->progressRow->activeSelf());
    EXPECT_FALSE(summary->allUnlocked->activeSelf());
    EXPECT_EQ(summary->picture->sprite, track->GetSprite(3));
    EXPECT_FALSE(summary->picture->sprite.empty());
    EXPECT_FLOAT_EQ(summary->progressFill->fillAmount, 0.5f);
    EXPECT_EQ(summary->progressText->text, "50%");
    EXPECT_FLOAT_EQ(track->GetPercent(), 0.5f) << "losing moves the track neither way";
    EXPECT_EQ(game->killNumber(), 0) << "the game's counters are cleared after the screen read them";
}

TEST_F(LoseSummaryTest, ALossWithoutKillsAndATrackWithNothingLeft) {
    Build({{"_lockedFeatures", json::array({StepOf(0, {1000, 2000, 3000})})}});
    LoseGame(0, 5);
    Seconds(2.f);
    EXPECT_EQ(summary->killsText->text, "0/5");
    EXPECT_FLOAT_EQ(summary->killsFill->fillAmount, 0.f);
    EXPECT_FALSE(summary->progressRow->activeSelf());
    EXPECT_TRUE(summary->allUnlocked->activeSelf());
}

TEST_F(LoseSummaryTest, EachLossInARowGivesTheNextTipAndRetryGoesHome) {
    Build(Track036());
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        LoseGame(0, 1);
        Step();
        seen.push_back(KeyOf(summary->tipText.get()));
        EXPECT_EQ(seen.back(), summary->tipKey());
        ASSERT_TRUE(game->menuLose->bRetry->Click());
        EXPECT_EQ(game->state(), Game::States::Home);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    // The title has landed, the card stands at its size, the red edges are as strong as the
    // screen sets them and Retry's arrow is upright on every showing, even after showings cut
    // short in the middle of their entrance.
    Seconds(2.f);
    LoseGame(0, 1);
    Seconds(2.f);
    EXPECT_FLOAT_EQ(summary->card->localScale().x, 1.f);
    ASSERT_NE(summary->vignette, nullptr);
    ASSERT_NE(summary->retryIcon, nullptr);
    const float edges = summary->vignette->color.a;
    EXPECT_GT(edges, 0.3f);
    ASSERT_TRUE(game->menuLose->bRetry->Click());
    LoseGame(0, 1);
    Step();
    EXPECT_LT(summary->vignette->color.a, edges) << "the edges fade in again";
    Seconds(2.f);
    EXPECT_FLOAT_EQ(summary->vignette->color.a, edges);
    const engine::Vec3 up = summary->retryIcon->localRotation() * engine::Vec3(0, 1, 0);
    EXPECT_NEAR(up.y, 1.f, 1e-3f) << "the arrow turned a whole turn and stopped";
}

// The screen shows after every loss: it must not pile up objects as it shows.
TEST_F(LoseSummaryTest, ShowingTheScreenMakesNoObjects) {
    engine::Prefs::SetInt("LEVEL1", 2);
    Build(Track036());
    auto count = [&] { return world->FindObjectsOfType<engine::Component>(true).size(); };
    services::PlayEffect("Lose"); // the loss's own sound makes its player, as it always did
    size_t before = count();
    LoseGame(2, 4);
    Seconds(2.f);
    EXPECT_EQ(count(), before);
}

TEST(LoseTips, RotateThroughEveryTipAndTheBossOneOnlyOnBossLevels) {
    for (bool boss : {false, true}) {
        std::vector<std::string> keys = LoseSummary::TipKeys(boss);
        bool warnings = std::find(keys.begin(), keys.end(), "TIP_WARNINGS") != keys.end();
        EXPECT_EQ(warnings, boss);
        for (int level : {1, 7, 40}) {
            std::set<std::string> round;
            for (int shown = 0; shown < int(keys.size()); ++shown) {
                std::string tip = LoseSummary::TipFor(level, shown, boss);
                EXPECT_NE(tip, LoseSummary::TipFor(level, shown + 1, boss));
                round.insert(tip);
            }
            EXPECT_EQ(round.size(), keys.size()) << "level " << level << (boss ? " boss" : "");
        }
    }
    EXPECT_EQ(LoseSummary::TipFor(5, 0, true), "TIP_WARNINGS");
    EXPECT_FALSE(LoseSummary::TipFor(-3, 0, false).empty()) << "a strange level still gives a tip";
}

TEST(LoseTips, EveryTipIsInTheTranslationTable) {
    std::ifstream in(std::string(DINO_CONTENT_DIR) + "/Localization/EN.json");
    json english = json::parse(in)["texts"];
    for (const std::string& key : LoseSummary::TipKeys(true))
        EXPECT_TRUE(english.contains(key)) << key;
}

} // namespace
} // namespace unlocktest
