// The unlock track: its levels and progress through wins, start-up from a stored level,
// passing over held steps, reaching a step at once, and the data faults it survives.
#include "UnlockFixture.h"
#include "engine/ui/RectTransform.h"
#include "game/feel/Feel.h"

namespace unlocktest {
namespace {

class FeaturesUnlockTest : public UnlockFixture {
protected:
    std::vector<int> Stored() const { return data->GetUnlocks(); }
};

TEST_F(FeaturesUnlockTest, WorkedExampleOfANewUser) {
    Build(Track036());
    struct Moment {
        const char* name;
        int unlockLevel, previous, next;
        float progress;
        bool step3Unlocked;
    };
    const Moment moments[] = {
        {"start-up", 1, 1, 3, 0.f, false},
        {"1st win", 2, 1, 3, 0.5f, false},
        {"2nd win", 3, 1, 3, 1.f, true},
        {"3rd win", 4, 3, 6, 1.f / 3.f, true},
    };
    for (size_t i = 0; i < std::size(moments); ++i) {
        const Moment& m = moments[i];
        if (i > 0) {
            WinGame();
            game->SetState(Game::States::Home);
        }
        EXPECT_EQ(track->GetUnlockLevel(), m.unlockLevel) << m.name;
        EXPECT_EQ(track->previousStepLevel(), m.previous) << m.name;
        EXPECT_EQ(track->nextStepLevel(), m.next) << m.name;
        EXPECT_FLOAT_EQ(track->GetPercent(), m.progress) << m.name;
        EXPECT_EQ(Part(2001)->IsUnlocked(), m.step3Unlocked) << m.name;
    }
    EXPECT_TRUE(Part(1000)->IsUnlocked() && Part(2000)->IsUnlocked() && Part(3000)->IsUnlocked());
    EXPECT_FALSE(Part(3001)->IsUnlocked());
    // The level-0 parts and the reached step are stored; the pack's parts came first.
    EXPECT_EQ(Stored(), (std::vector<int>{1000, 2000, 3000, 1001, 2003, 3003, 2001}));
    EXPECT_EQ(data->GetLevel(), 4); // the game's level moved in step with the track
    EXPECT_EQ(data->GetLevelUnlock(), 0);
    EXPECT_EQ(Errors(), "");
}

TEST_F(FeaturesUnlockTest, StartUpFromAStoredLevelUnlocksTheStepsReached) {
    engine::Prefs::SetInt("LEVEL1", 5);
    Build(Track036());
    EXPECT_TRUE(Part(2001)->IsUnlocked());
    EXPECT_FALSE(Part(3001)->IsUnlocked());
    EXPECT_EQ(track->previousStepLevel(), 3);
    EXPECT_EQ(track->nextStepLevel(), 6);
    EXPECT_FLOAT_EQ(track->GetPercent(), 2.f / 3.f);
    // The win screen holds the next step's picture at the progress so far, at once.
    EXPECT_TRUE(win->isSprite());
    EXPECT_FLOAT_EQ(win->Fill(), 2.f / 3.f);
    EXPECT_EQ(win->_fillImg->sprite, Part(3001)->Sprite());
    EXPECT_EQ(win->_backImg->sprite, Part(3001)->Sprite());
}

TEST_F(FeaturesUnlockTest, ATrackWithOnlyTheFirstStepHasNothingAhead) {
    Build({{"_lockedFeatures", json::array({StepOf(0, {1000, 2000, 3000})})}});
    EXPECT_FALSE(track->HasNextStep());
    EXPECT_EQ(track->nextStepLevel(), -1);
    float fill = win->Fill();
    WinGame();
    EXPECT_EQ(track->curLevel(), 1); // wins change nothing
    Seconds(2);
    EXPECT_FLOAT_EQ(win->Fill(), fill);
    EXPECT_TRUE(Shown(win->bNext.get()));
    EXPECT_FALSE(Shown(win->bUnlockNow.get()));
    EXPECT_FALSE(win->_fillImg->transform()->parent()->gameObject()->activeSelf());
    EXPECT_FALSE(win->_percentTxt->transform()->parent()->gameObject()->activeSelf());
}

TEST_F(FeaturesUnlockTest, AHeldNextStepIsPassedOverKeepingTheDistance) {
    // Step 6's part was unlocked on the assembly screen in an earlier run.
    engine::Prefs::SetInt("LEVEL1", 4);
    engine::Prefs::SetString("UNLOCKEDLIST1", "[3001]");
    json t = Track036();
    t["_lockedFeatures"].push_back(StepOf(9, {2002}));
    t["_lockedFeatures"].push_back(StepOf(12, {3002}));
    Build(t);
    EXPECT_EQ(data->GetLevelUnlock(), 3);
    EXPECT_EQ(track->GetUnlockLevel(), 7);
    EXPECT_EQ(track->previousStepLevel(), 6);
    EXPECT_EQ(track->nextStepLevel(), 9);
    EXPECT_EQ(CountLog("Skip level 6"), 1);
    EXPECT_EQ(win->_fillImg->sprite, Part(2002)->Sprite());

    // A part unlocked during the run does not make the track pass over the step it heads for.
    Part(2002)->SetIsUnlocked(true);
    WinGame();
    EXPECT_EQ(track->GetUnlockLevel(), 8);
    EXPECT_EQ(track->nextStepLevel(), 9);
    EXPECT_EQ(data->GetLevelUnlock(), 3);
}

// The store trusts its entries; a level of 0 or below sits under the first (held) step,
// and passing over that step must still end on the first step ahead instead of looping.
TEST_F(FeaturesUnlockTest, AStoredLevelOfZeroStillFindsTheNextStep) {
    engine::Prefs::SetInt("LEVEL1", 0);
    Build(Track036());
    EXPECT_EQ(track->nextStepLevel(), 3);
    EXPECT_LE(track->GetUnlockLevel(), 3);
}

TEST_F(FeaturesUnlockTest, ANegativeStoredLevelStillFindsTheNextStep) {
    engine::Prefs::SetInt("LEVEL1", -3);
    Build(Track036());
    EXPECT_EQ(track->nextStepLevel(), 3);
    EXPECT_LE(track->GetUnlockLevel(), 3);
}

TEST_F(FeaturesUnlockTest, AHeldLastStepLeavesNothingAhead) {
    engine::Prefs::SetInt("LEVEL1", 4);
    engine::Prefs::SetString("UNLOCKEDLIST1", "[3001]");
    Build(Track036());
    EXPECT_FALSE(track->HasNextStep());
    EXPECT_TRUE(Shown(win->bNext.get()));
    EXPECT_FALSE(win->_fillImg->transform()->parent()->gameObject()->activeSelf());
}

TEST_F(FeaturesUnlockTest, GrantedKindsCountAsHeld) {
    struct Case {
        const char* name;
        std::vector<int> step3;
        bool passedOver;
    };
    const Case cases[] = {
        {"heads only", {2001, 2002}, true},
        {"a head and a locked tail", {2001, 3001}, false},
        {"a key naming no part", {2001, 9999}, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        engine::Prefs::SetInt("ALLHEADS1", 1);
        Build({{"_lockedFeatures", json::array({StepOf(0, {1000}), StepOf(3, c.step3), StepOf(6, {1002})})}});
        EXPECT_EQ(track->nextStepLevel(), c.passedOver ? 6 : 3) << c.name;
        EXPECT_EQ(data->GetLevelUnlock(), c.passedOver ? 2 : 0) << c.name;
    }
}

TEST_F(FeaturesUnlockTest, UnlockNowReachesTheNextStepAtOnce) {
    engine::Prefs::SetInt("LEVEL1", 4);
    Build(Track036(true));
    ASSERT_FLOAT_EQ(track->GetPercent(), 1.f / 3.f);
    track->UnlockNow();
    EXPECT_EQ(data->GetLevelUnlock(), 2);
    EXPECT_EQ(track->GetUnlockLevel(), 6);
    EXPECT_TRUE(Part(3001)->IsUnlocked());
    EXPECT_FLOAT_EQ(track->GetPercent(), 1.f);
    // The next win moves on from the reached step; no step is left after 6.
    WinGame();
    EXPECT_FALSE(track->HasNextStep());
    EXPECT_EQ(track->curLevel(), 5);
    // Without a step ahead, reaching one at once changes nothing.
    track->UnlockNow();
    EXPECT_EQ(data->GetLevelUnlock(), 2);
}

TEST_F(FeaturesUnlockTest, WithoutAutoUnlockAReachedStepIsOnlyOffered) {
    json t = Track036();
    t["_autoUnlock"] = false;
    engine::Prefs::SetInt("LEVEL1", 2);
    Build(t);
    WinGame();
    EXPECT_FALSE(Part(2001)->IsUnlocked());
    EXPECT_TRUE(Part(2001)->IsUnlockableOnMenu());
    track->UnlockCurrent();
    EXPECT_TRUE(Part(2001)->IsUnlocked());
    EXPECT_EQ(Stored().back(), 2001);
}

TEST_F(FeaturesUnlockTest, WithoutUnlockAllPreviousReachedStepsAreOnlyOffered) {
    json t = Track036();
    t["_unlockAllPrevious"] = false;
    engine::Prefs::SetInt("LEVEL1", 5);
    Build(t);
    EXPECT_TRUE(Part(1000)->IsUnlocked());
    EXPECT_FALSE(Part(2001)->IsUnlocked());
    EXPECT_TRUE(Part(2001)->IsUnlockableOnMenu());
    EXPECT_FALSE(Part(3001)->IsUnlockableOnMenu());
}

TEST_F(FeaturesUnlockTest, TheCreationStepLocksEveryPartTheTrackNames) {
    // The catalogue's data marks body 1000 usable from the start; once a track names it in a
    // later step, it stays locked until that step is reached.
    engine::Prefs::SetInt("LEVEL1", 1);
    Build({{"_lockedFeatures", json::array({StepOf(0, {2000}), StepOf(3, {1000})})}});
    EXPECT_FALSE(Part(1000)->IsUnlocked());
    EXPECT_TRUE(Part(2000)->IsUnlocked());
}

TEST_F(FeaturesUnlockTest, PicturesFallBackFromStepToPartToTexture) {
    json withSprite = StepOf(3, {2001});
    withSprite["sprite"] = "Icons/Steps/Special";
    json withTexture = StepOf(6, {9999}); // no part: no picture of its own
    withTexture["texture"] = "UI/WinUnlockPicture";
    json bare = StepOf(9, {9998});
    Build({{"_lockedFeatures",
            json::array({StepOf(0, {1000}), withSprite, withTexture, bare, StepOf(12, {2002})})}});
    EXPECT_EQ(track->GetSprite(3).path, "Icons/Steps/Special");
    EXPECT_EQ(track->GetSprite(12), Part(2002)->Sprite());
    EXPECT_TRUE(track->GetSprite(6).empty());
    EXPECT_TRUE(track->GetSprite(7).empty()); // no step of that level
    engine::RenderTexture* picture = track->GetTexture(6);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(track->GetTexture(6), picture); // made once
    EXPECT_EQ(track->GetTexture(9), nullptr);
    EXPECT_FALSE(track->GetDoubleLock(7));

    // Reaching step 3 moves the screen to the texture of step 6.
    engine::Prefs::SetInt("LEVEL1", 3);
    track->Start();
    EXPECT_EQ(track->nextStepLevel(), 6);
    EXPECT_FALSE(win->isSprite());
    EXPECT_FALSE(Shown(win->_fillImg.get()));
    EXPECT_TRUE(Shown(win->_mask.get()));
    // The renderer hands the picture its texture after its first draw; the screen follows.
    win->Display();
    picture->SetRendered(42);
    Step(2);
    EXPECT_EQ(win->_rawImg->texture, 42u);
    EXPECT_EQ(win->_backRawImg->texture, 42u);
    EXPECT_EQ(Errors(), "");
}

TEST_F(FeaturesUnlockTest, TwoStepsOfOneLevelKeepTheFirst) {
    Build({{"_lockedFeatures", json::array({StepOf(0, {1000}), StepOf(3, {2001}), StepOf(3, {2002})})}});
    EXPECT_NE(Errors().find("two steps of level 3"), std::string::npos);
    track->UnlockFeature(3, true);
    EXPECT_TRUE(Part(2001)->IsUnlocked());
    EXPECT_FALSE(Part(2002)->IsUnlocked());
}

TEST_F(FeaturesUnlockTest, TheSlowerTrackOfTheContentLoads) {
    Build({{"_stepsData", "Data/UnlockAB"}});
    EXPECT_EQ(Errors(), "");
    EXPECT_GT(track->steps().size(), 5u);
    EXPECT_EQ(track->steps().front().level, 0);
    EXPECT_EQ(track->nextStepLevel(), 2);
    EXPECT_TRUE(game->AB_SlowerUnlocks());
}

// A boss's reward flies with the part the win then shows on its screen: the step ahead, the
// one after a step already reached, passing over a held one; without a step ahead the
// generic reward. Telling it moves nothing on the track.
TEST_F(FeaturesUnlockTest, ABossRewardShowsThePartTheWinScreenThenShows) {
    struct Case {
        const char* what;
        const char* held; // the store's unlocks before the start
        int winsBefore;
        bool laterStep;
        int part; // 0: the generic reward
    } cases[] = {
        {"on the way to step 3", "[]", 1, false, 2001},
        {"standing on step 3, reached", "[]", 2, false, 3001},
        {"standing on step 3, step 6 held", "[3001]", 2, true, 2002},
        {"no step ahead", "[3001,2002]", 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Prefs::SetString("UNLOCKEDLIST1", c.held);
        json t = Track036();
        if (c.laterStep) t["_lockedFeatures"].push_back(StepOf(9, {2002}));
        Build(t);
        engine::GameObject* layer = world->CreateGameObject("Feel", win->transform()->parent());
        layer->AddComponent<engine::RectTransform>()->Stretch();
        auto* feel = layer->AddComponent<Feel>();
        for (int i = 0; i < c.winsBefore; ++i) {
            WinGame();
            game->SetState(Game::States::Home);
        }
        const int unlockLevel = track->GetUnlockLevel(), offset = data->GetLevelUnlock();
        Feel::BossFell({0, 0, 0});
        EXPECT_EQ(track->GetUnlockLevel(), unlockLevel);
        EXPECT_EQ(data->GetLevelUnlock(), offset);
        const engine::AssetPath picture = feel->rewardPicture();
        EXPECT_EQ(picture, c.part ? Part(c.part)->Sprite() : feel->rewardIcon);
        WinGame();
        if (c.part) {
            EXPECT_EQ(win->_fillImg->sprite, picture) << "the win screen shows the same part";
        }
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace unlocktest
