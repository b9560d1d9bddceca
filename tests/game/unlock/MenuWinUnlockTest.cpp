// The win screen with unlock progress: the fill animation and its percentage, and the offers
// once the fill has arrived (next, claim, rewarded claim with its leave button, rewarded
// unlock-now), each leading home.
#include "UnlockFixture.h"

namespace unlocktest {
namespace {

// Drives the win screen through whole wins. A test stores a level, builds a track from it, wins a
// game and runs the clock past the fill animation, then checks which button is offered and what
// clicking it does to the part and the game state. The stored level decides the outcome: with
// steps at 0, 3 and 6, a win from level 1 stops halfway to step 3, while a win from level 2
// reaches it.
class MenuWinUnlockTest : public UnlockFixture {
protected:
    // Steps 0, 3 and 6; the reached step is claimed on the screen.
    void BuildClaiming(int storedLevel, bool doubleLock3) {
        // Stored before Build, because the track takes its starting level from this value.
        engine::Prefs::SetInt("LEVEL1", storedLevel);
        // With automatic unlocking off, a reached step's part stays locked until a button on the
        // screen unlocks it.
        json t = {{"_autoUnlock", false},
                  {"_lockedFeatures", json::array({StepOf(0, {1000, 2000, 3000}),
                                                   StepOf(3, {2001}, doubleLock3), StepOf(6, {3001})})}};
        Build(t);
    }
    bool Home() const { return game->state() == Game::States::Home; }
};

TEST_F(MenuWinUnlockTest, TheFillRisesToTheNewProgressThenNextIsOffered) {
    // The win moves the unlock level from 1 to 2 on the stretch from 1 to 3, so the fill goes from
    // 0 to (2 - 1) / (3 - 1) = 0.5.
    BuildClaiming(1, false);
    WinGame();
    Step();
    EXPECT_TRUE(Shown(win->bUnlockNow.get())); // from the start of the animation
    EXPECT_FALSE(Shown(win->bNext.get()));
    Seconds(0.45f);
    EXPECT_FLOAT_EQ(win->Fill(), 0.f); // still waiting
    EXPECT_EQ(win->_percentTxt->text, "0%");
    // 0.75 s after the win the fill is under way, and next stays hidden until it stops.
    Seconds(0.3f);
    float mid = win->Fill();
    EXPECT_GT(mid, 0.f);
    EXPECT_LT(mid, 0.5f);
    EXPECT_EQ(win->_percentTxt->text, MenuWinUnlock::PercentText(mid));
    EXPECT_FALSE(Shown(win->bNext.get()));
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(win->Fill(), 0.5f);
    EXPECT_EQ(win->_percentTxt->text, "50%");
    EXPECT_TRUE(Shown(win->bNext.get()));
    EXPECT_FALSE(Shown(win->bClaim.get()));
    EXPECT_TRUE(Shown(win->bUnlockNow.get()));

    ASSERT_TRUE(win->bNext->Click());
    EXPECT_TRUE(Home()); // no interstitial is shown: the follow-up runs at once
}

TEST_F(MenuWinUnlockTest, AReachedStepIsClaimedForFree) {
    BuildClaiming(2, false);
    WinGame();
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(win->Fill(), 1.f);
    EXPECT_EQ(win->_percentTxt->text, "100%");
    // At full progress there is nothing left to reach early, so unlock-now gives way to the claim.
    EXPECT_FALSE(Shown(win->bUnlockNow.get()));
    ASSERT_TRUE(Shown(win->bClaim.get()));
    EXPECT_FALSE(Shown(win->bNext.get()));
    EXPECT_FALSE(Part(2001)->IsUnlocked());
    ASSERT_TRUE(win->bClaim->Click());
    EXPECT_TRUE(Part(2001)->IsUnlocked());
    EXPECT_EQ(data->GetUnlocks().back(), 2001);
    EXPECT_TRUE(Home());
}

TEST_F(MenuWinUnlockTest, TheUnlockJinglePlaysWhenTheFillReachesTheStep) {
    UseAds("instant"); // the frame's hub, with its sound service
    BuildClaiming(2, false);
    // The jingle is recognised by the sound object of this name in the world.
    auto played = [&] { return !world->FindAllByName("AudioSourceEffects-Unlock").empty(); };
    WinGame();
    Seconds(0.5f);
    EXPECT_FALSE(played()) << "before the fill arrives";
    Seconds(0.6f);
    ASSERT_TRUE(Shown(win->bClaim.get()));
    EXPECT_TRUE(played());
}

TEST_F(MenuWinUnlockTest, AFillShortOfTheStepPlaysNoJingle) {
    UseAds("instant");
    BuildClaiming(1, false);
    WinGame();
    Seconds(1.1f);
    ASSERT_TRUE(Shown(win->bNext.get()));
    EXPECT_TRUE(world->FindAllByName("AudioSourceEffects-Unlock").empty());
}

TEST_F(MenuWinUnlockTest, ADoubleLockedStepCanBeLeftUnclaimed) {
    BuildClaiming(2, true);
    WinGame();
    Seconds(1.1f);
    EXPECT_TRUE(Shown(win->bUnlock.get()));
    EXPECT_FALSE(Shown(win->bClaim.get()));
    EXPECT_FALSE(Shown(win->bLose.get()));
    EXPECT_FALSE(win->bUnlock->interactable); // no rewarded placement is ready
    Seconds(1.35f);                           // the fill ends at 1 s, the lose button comes 1.5 s later
    EXPECT_FALSE(Shown(win->bLose.get()));
    // About 2.7 s have passed since the win, beyond the 2.5 s mark; the check before it fell at
    // about 2.45 s.
    Seconds(0.25f);
    ASSERT_TRUE(Shown(win->bLose.get()));
    ASSERT_TRUE(win->bLose->Click());
    EXPECT_TRUE(Home());
    EXPECT_FALSE(Part(2001)->IsUnlocked());
}

TEST_F(MenuWinUnlockTest, ARewardedClaimUnlocksTheDoubleLockedStep) {
    UseAds("instant");
    BuildClaiming(2, true);
    WinGame();
    Seconds(1.1f);
    ASSERT_TRUE(win->bUnlock->interactable);
    ASSERT_TRUE(win->bUnlock->Click());
    // The reward is checked a few frames after the click, not straight after it.
    Step(3);
    EXPECT_TRUE(Part(2001)->IsUnlocked());
    EXPECT_TRUE(Home());
    EXPECT_EQ(Errors(), "");
}

TEST_F(MenuWinUnlockTest, ARewardedPlacementClosedEarlyChangesNothing) {
    UseAds("real");
    platform->ads().SetMode(engine::AdsMode::Real);
    BuildClaiming(2, true);
    // Runs before the win so that the rewarded button is already usable when the fill ends.
    Seconds(2); // the placement loads
    WinGame();
    Seconds(1.1f);
    ASSERT_TRUE(win->bUnlock->interactable);
    ASSERT_TRUE(win->bUnlock->Click());
    Step(2);
    ASSERT_TRUE(platform->ads().placeholder().visible);
    platform->ads().Close(); // before the countdown has earned the reward
    Step(3);
    EXPECT_FALSE(Part(2001)->IsUnlocked());
    // Without the reward the player stays on the win screen with the same offer still open.
    EXPECT_EQ(game->state(), Game::States::Win);
    EXPECT_TRUE(Shown(win->bUnlock.get()));
}

TEST_F(MenuWinUnlockTest, UnlockNowFillsToTheEndAndOffersTheClaimEvenWhenDoubleLocked) {
    UseAds("instant");
    engine::Prefs::SetInt("LEVEL1", 3);
    Build(
        {{"_autoUnlock", false},
         {"_lockedFeatures", json::array({StepOf(0, {1000}), StepOf(3, {2001}), StepOf(6, {3001}, true)})}});
    WinGame(); // unlock level 4: one third of the way from 3 to 6
    Seconds(1.1f);
    EXPECT_NEAR(win->Fill(), 1.f / 3.f, 1e-6);
    EXPECT_EQ(win->_percentTxt->text, "33%");
    ASSERT_TRUE(win->bUnlockNow->interactable);
    ASSERT_TRUE(win->bUnlockNow->Click());
    Step(3);
    // The rewarded placement unlocks the part at once, before the second fill animation has run;
    // the claim that follows leads home.
    EXPECT_TRUE(Part(3001)->IsUnlocked());
    EXPECT_FALSE(Shown(win->bUnlockNow.get()));
    EXPECT_FALSE(Shown(win->bNext.get()));
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(win->Fill(), 1.f);
    EXPECT_TRUE(Shown(win->bClaim.get()));
    // Step 6 is double locked, yet no second rewarded placement is asked for after unlock-now.
    EXPECT_FALSE(Shown(win->bUnlock.get()));
    ASSERT_TRUE(win->bClaim->Click());
    EXPECT_TRUE(Home());
}

// Rounding down keeps an unfinished fill from reading as complete: 0.999 gives 99%, and 2/3 gives
// 66%, not 67%.
TEST_F(MenuWinUnlockTest, PercentageIsTheFillRoundedDown) {
    const std::pair<float, const char*> cases[] = {
        {0.f, "0%"}, {0.5f, "50%"}, {1.f / 3.f, "33%"}, {2.f / 3.f, "66%"}, {0.999f, "99%"}, {1.f, "100%"},
    };
    for (const auto& [fill, text] : cases)
        EXPECT_EQ(MenuWinUnlock::PercentText(fill), text) << fill;
}

} // namespace
} // namespace unlocktest
