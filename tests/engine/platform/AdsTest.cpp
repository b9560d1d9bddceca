/*
 * Tests the local ads service by advancing its clock by hand and comparing the recorded
 * notifications with the expected order. Make builds a service in a chosen mode and hooks the log
 * to its events, LoadAndWait brings a rewarded placement to the ready state, and Run or Tick moves
 * time on. Requests made on the service are answered during a later tick, not inside the call, so
 * the tests tick before they read the log. Loading takes 1 second and the countdown 5, and the
 * waits are set just short of or just past those limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/LocalAdsService.h"

using namespace engine;

namespace {

constexpr float FRAME = 1.f / 60.f;
const std::string P = "rewarded-main";

// Records every notification of the service as "event:placement", in order.
class AdsFixture : public ::testing::Test {
protected:
    // Replaces any earlier service but leaves the log alone, so a test that calls it in a loop
    // clears the log itself. The listeners write into this fixture through the captured pointer.
    void Make(AdsMode mode, float closeAfter = 0.f) {
        AdsSettings s;
        s.mode = mode;
        s.loadSeconds = 1.f;
        s.countdownSeconds = 5.f;
        s.closeAfterSeconds = closeAfter;
        ads = std::make_unique<LocalAdsService>(s);
        auto rec = [this](const char* name) {
            return [this, name](const std::string& p) { log.push_back(std::string(name) + ":" + p); };
        };
        ads->onRewardedLoaded.AddListener(rec("loaded"));
        ads->onRewardedLoadFailed.AddListener(rec("loadFailed"));
        ads->onRewardedDisplayed.AddListener(rec("displayed"));
        ads->onRewardedReceivedReward.AddListener(rec("reward"));
        ads->onRewardedDisplayFailed.AddListener(rec("displayFailed"));
        ads->onRewardedHidden.AddListener(rec("hidden"));
        ads->onInterstitialDisplayed.AddListener(rec("iDisplayed"));
        ads->onInterstitialHidden.AddListener(rec("iHidden"));
    }
    // Advances by whole frames until `seconds` have passed.
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame. 1.1 seconds is 66 frames, but the float division
        // may land just under that, and plain truncation would then run 65.
        for (int i = 0, n = int(seconds / FRAME + 0.5f); i < n; ++i)
            ads->Tick(FRAME);
    }
    // Waits 0.1 seconds past the load delay and then drops the "loaded" entry, so that tests
    // compare only what follows the show.
    void LoadAndWait() {
        ads->LoadRewarded(P);
        Run(1.1f);
        ASSERT_TRUE(ads->IsRewardedReady(P));
        log.clear();
    }
    std::unique_ptr<LocalAdsService> ads;
    std::vector<std::string> log;
};

TEST(AdsMode, ParsesTheThreeModesOnly) {
    struct Case {
        const char* text;
        bool ok;
        AdsMode mode;
    };
    // Names match exactly, including case. A failed parse must leave the output untouched, which
    // is why those cases expect the Real it was set to beforehand.
    const Case cases[] = {{"real", true, AdsMode::Real},   {"instant", true, AdsMode::Instant},
                          {"never", true, AdsMode::Never}, {"Real", false, AdsMode::Real},
                          {"", false, AdsMode::Real},      {"always", false, AdsMode::Real}};
    for (const Case& c : cases) {
        AdsMode m = AdsMode::Real;
        EXPECT_EQ(ParseAdsMode(c.text, &m), c.ok) << c.text;
        EXPECT_EQ(m, c.mode) << c.text;
        if (c.ok) {
            EXPECT_STREQ(AdsModeName(m), c.text);
        }
    }
}

TEST_F(AdsFixture, LoadAnswersAfterTheDelayByMode) {
    struct Case {
        AdsMode mode;
        float answeredBy; // seconds
        const char* event;
        bool ready;
    };
    const Case cases[] = {{AdsMode::Real, 1.f, "loaded:", true},
                          {AdsMode::Instant, FRAME, "loaded:", true},
                          {AdsMode::Never, 1.f, "loadFailed:", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(AdsModeName(c.mode));
        Make(c.mode);
        log.clear();
        ads->LoadRewarded(P);
        EXPECT_FALSE(ads->IsRewardedReady(P)) << "never at once";
        // For the one-second answers, checks that nothing has arrived at 0.9 seconds; the next run
        // goes to 1.05. Instant answers within a frame and has no such quiet period.
        if (c.answeredBy > FRAME) {
            Run(c.answeredBy - 0.1f);
            EXPECT_TRUE(log.empty());
        }
        Run(0.15f);
        EXPECT_EQ(log, std::vector<std::string>{c.event + P});
        EXPECT_EQ(ads->IsRewardedReady(P), c.ready);
        // Asking again: nothing new while loaded; after a failure, a new attempt (that fails too).
        ads->LoadRewarded(P);
        Run(2.f);
        // The count includes the first answer: 1 means the repeated request added nothing, 2 means
        // the new attempt failed as well.
        EXPECT_EQ(log.size(), c.ready ? 1u : 2u);
    }
}

TEST_F(AdsFixture, RealPlacementGrantsTheRewardWhenTheCountdownEnds) {
    Make(AdsMode::Real);
    LoadAndWait();
    ads->ShowRewarded(P);
    EXPECT_TRUE(log.empty()) << "reported next frame, not inside the call";
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_FALSE(ads->IsRewardedReady(P)) << "a load is shown once";
    Run(4.9f);
    EXPECT_EQ(log, std::vector<std::string>{"displayed:" + P});
    // 5 - 4.9 leaves 0.1. The tolerance of 0.02 is a little more than one frame, about 0.017.
    EXPECT_NEAR(ads->placeholder().secondsLeft, 0.1f, 0.02f);
    EXPECT_FALSE(ads->placeholder().rewardGranted);
    Run(0.15f);
    EXPECT_TRUE(ads->placeholder().rewardGranted);
    EXPECT_TRUE(ads->IsShowing()) << "waits for the close button";
    ASSERT_TRUE(ads->CanClose());
    ads->Close();
    EXPECT_FALSE(ads->IsShowing());
    // Close takes effect at once for IsShowing, but the hidden event needs one more tick to be
    // delivered.
    ads->Tick(FRAME);
    EXPECT_EQ(log, (std::vector<std::string>{"displayed:" + P, "reward:" + P, "hidden:" + P}));
}

TEST_F(AdsFixture, ClosingEarlyEarnsNothing) {
    Make(AdsMode::Real);
    LoadAndWait();
    ads->ShowRewarded(P);
    Run(2.f);
    ads->Close();
    // Runs well past the original 5 seconds to show that the countdown does not go on after
    // closing and grant the reward late.
    Run(5.f);
    EXPECT_EQ(log, (std::vector<std::string>{"displayed:" + P, "hidden:" + P}));
}

TEST_F(AdsFixture, CloseButtonWaitsForItsDelay) {
    Make(AdsMode::Real, 1.5f);
    LoadAndWait();
    ads->ShowRewarded(P);
    Run(1.f);
    EXPECT_FALSE(ads->CanClose());
    ads->Close(); // ignored
    EXPECT_TRUE(ads->IsShowing());
    // Brings the total to 1.6 seconds, just past the delay of 1.5.
    Run(0.6f);
    EXPECT_TRUE(ads->CanClose());
}

TEST_F(AdsFixture, InstantCompletesWithTheRewardOnTheNextFrame) {
    Make(AdsMode::Instant);
    // Asks for a new load from inside a notification, so the service must accept requests while it
    // is delivering events.
    ads->onRewardedHidden.AddListener([this](const std::string& p) { ads->LoadRewarded(p); });
    LoadAndWait();
    ads->ShowRewarded(P);
    ads->Tick(FRAME);
    EXPECT_EQ(log, (std::vector<std::string>{"displayed:" + P, "reward:" + P, "hidden:" + P}));
    EXPECT_FALSE(ads->IsShowing());
    ads->Tick(FRAME); // the reload asked for by the hidden listener
    EXPECT_TRUE(ads->IsRewardedReady(P));
}

TEST_F(AdsFixture, ShowWithoutALoadOrOverAnotherFailsToDisplay) {
    Make(AdsMode::Real);
    ads->ShowRewarded(P);
    ads->Tick(FRAME);
    EXPECT_EQ(log, std::vector<std::string>{"displayFailed:" + P});
    LoadAndWait();
    ads->LoadRewarded("second");
    Run(1.1f);
    log.clear();
    ads->ShowRewarded(P);
    // The first placement is already showing, so this one is refused although it is loaded.
    ads->ShowRewarded("second");
    ads->Tick(FRAME);
    EXPECT_EQ(log, (std::vector<std::string>{"displayed:" + P, "displayFailed:second"}));
    EXPECT_TRUE(ads->IsRewardedReady("second")) << "a failed show keeps its load";
}

TEST_F(AdsFixture, InterstitialShowsWithoutReward) {
    Make(AdsMode::Real);
    ads->LoadInterstitial("inter");
    Run(1.1f);
    ASSERT_TRUE(ads->IsInterstitialReady("inter"));
    ads->ShowInterstitial("inter");
    // Passes the 5 second mark, where a rewarded placement would have granted its reward.
    Run(6.f);
    EXPECT_FALSE(ads->placeholder().rewardGranted);
    ads->Close();
    ads->Tick(FRAME);
    EXPECT_EQ(log, (std::vector<std::string>{"iDisplayed:inter", "iHidden:inter"}));
}

TEST_F(AdsFixture, InitializeReportsOnTheNextFrame) {
    Make(AdsMode::Real);
    int started = 0;
    ads->onInitialized.AddListener([&](const AdsConfiguration&) { ++started; });
    ads->Initialize("key", "user");
    EXPECT_FALSE(ads->IsInitialized());
    ads->Tick(FRAME);
    // A second call after the start must not report again, hence the single count below.
    ads->Initialize("key", "user");
    ads->Tick(FRAME);
    EXPECT_TRUE(ads->IsInitialized());
    EXPECT_EQ(started, 1);
}

// The placeholder counts real time: the game is frozen (time scale 0) while it shows.
TEST_F(AdsFixture, CountdownRunsOnRealTimeWhileTheGameIsFrozen) {
    Time::Reset();
    World world;
    Make(AdsMode::Real);
    world.AddSubsystem(ads.get());
    ads->LoadRewarded(P);
    // 70 frames are about 1.17 seconds, enough for the load of 1 second.
    for (int i = 0; i < 70; ++i)
        world.Frame(FRAME);
    ads->ShowRewarded(P);
    Time::SetTimeScale(0.f);
    // 305 frames are about 5.08 seconds, just over the countdown, all of them at time scale 0.
    for (int i = 0; i < 305; ++i)
        world.Frame(FRAME);
    EXPECT_TRUE(ads->placeholder().rewardGranted);
    EXPECT_LT(Time::time(), 1.3f); // game time stood still after 70 frames
    // The world holds a plain pointer to a service owned by the fixture, so it is taken out before
    // the world goes away.
    world.RemoveSubsystem(ads.get());
    // The time scale is global; left at 0 it would freeze the tests that follow.
    Time::Reset();
}

} // namespace
