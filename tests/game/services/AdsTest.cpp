// Rewarded and interstitial flows of the ads manager over the local mediation.
#include "ServicesFixture.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/LocalAdsService.h"
#include "engine/store/Prefs.h"
#include "game/frame/MVConfig.h"
#include "game/services/AdsManager.h"
#include "game/services/AdsScreens.h"
#include "game/services/MVDataManager.h"
#include "game/services/SoundManager.h"

namespace Morvane::testing {

// The ads tests differ in the mode they hand to Start. In "real" a load takes 0.5 s, in "instant"
// a placement is ready after a frame, and in "never" loading fails. Follow-ups write into locals
// captured by reference, so each test steps the world until the answer is in before it returns.
class AdsTest : public ServicesFixture {
protected:
    // The mode goes into the config before MakeHub, which also runs the hub's first frame. Tests
    // that change other config fields do so before calling Start for the same reason. The check on
    // the manager is an EXPECT because gtest's ASSERT macros need a function that returns void.
    AdsManager* Start(const char* mode) {
        MVConfig::Current().adsMode = mode;
        MakeHub();
        AdsManager* a = hub->GetAdsManager();
        EXPECT_NE(a, nullptr);
        return a;
    }
    // Lets a "real" placement load (it takes half a second).
    void WaitLoaded(AdsManager* a) {
        // At most 60 frames of 0.05 s, so 3 s against a load of 0.5 s. The bound turns a placement
        // that does not load into a failed check instead of an endless loop.
        for (int i = 0; i < 60 && !a->IsRewardBasedVideo(); ++i)
            Step(0.05f);
        // A failure here leaves only this helper. The calling test goes on, which is why callers
        // assert on ShowRewarded as well.
        ASSERT_TRUE(a->IsRewardBasedVideo());
    }
};

TEST_F(AdsTest, InterstitialRunsItsActionAtOnce) {
    AdsManager* ads = Start("real");
    // One plain call and one with a delay of 3 s and the force flag. Both must behave the same:
    // nothing is shown and the action still runs.
    struct Case {
        float delai;
        bool force;
    } cases[] = {{0.f, false}, {3.f, true}};
    for (const Case& c : cases) {
        int ran = 0;
        // No frame is stepped between the call and the count, so the action must have run inside
        // ShowInterstitial. The delay of 3 s does not postpone it.
        EXPECT_FALSE(ads->ShowInterstitial([&] { ++ran; }, c.delai, c.force));
        EXPECT_EQ(ran, 1);
    }
    EXPECT_FALSE(ads->ShowInterstitial(nullptr));
    EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
}

TEST_F(AdsTest, NothingLoadedAnswersFalseBeforeReturning) {
    AdsManager* ads = Start("never");
    // 30 frames of 0.1 s make 3 s, six times the load time, so the answers below come after
    // several failed loads and not from a load still under way.
    Step(0.1f, 30); // loads keep failing and are retried
    EXPECT_TRUE(ads->isStarted());
    EXPECT_FALSE(ads->IsRewardBasedVideo());
    // The optional tells a follow-up that was not called (empty) from one that was called with
    // false.
    std::optional<bool> got;
    EXPECT_FALSE(ads->ShowRewarded([&](bool r) { got = r; }));
    // Checked without a step in between: a refused show answers inside the call, so a caller
    // cannot wait for a frame that brings nothing.
    EXPECT_EQ(got, std::optional<bool>(false));
    EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
}

TEST_F(AdsTest, NoPlacementConfiguredIsReportedAndAnswersFalse) {
    // The identifiers are emptied before Start makes the hub. SetUp assigns a fresh MVConfig, so
    // the change does not reach the next test.
    MVConfig::Current().rewardedPlacement.clear();
    MVConfig::Current().interstitialPlacement.clear();
    MVConfig::Current().bannerPlacement.clear();
    AdsManager* ads = Start("instant");
    Step(0.1f, 3);
    // Four frames have run by now, one in MakeHub and three here, yet the message is logged once
    // and not per frame.
    EXPECT_EQ(CountLog("[Ads] not init"), 1);
    std::optional<bool> got;
    EXPECT_FALSE(ads->ShowRewarded([&](bool r) { got = r; }));
    EXPECT_EQ(got, std::optional<bool>(false));
}

TEST_F(AdsTest, RewardOnlyWhenClosedAfterTheCountdown) {
    // With the countdown at 1 s, 5 tenths is 0.5 s and gives no reward, while 12 tenths is 1.2 s
    // and does.
    struct Case {
        int tenthsWatched; // on screen before the close button (the countdown is 1 s)
        bool rewarded;
        int rewardSounds; // the reward's jingle, counted from the start
    } cases[] = {{5, false, 0}, {12, true, 1}};
    WriteClip("Sounds/Effects/Reward");
    AdsManager* ads = Start("real");
    auto rewardSounds = [&] {
        int n = 0;
        for (const auto& p : audio().plays)
            n += p.clip == "Sounds/Effects/Reward";
        return n;
    };
    for (const Case& c : cases) {
        // Each pass waits for a load of its own, since ShowRewarded refuses when nothing is
        // loaded.
        WaitLoaded(ads);
        std::optional<bool> got;
        ASSERT_TRUE(ads->ShowRewarded([&](bool r) { got = r; }));
        Step(0.1f, c.tenthsWatched);
        AdsPlaceholder* screen = ads->placeholder();
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(got.has_value()) << "the follow-up waits for the close button";
        ASSERT_TRUE(screen->bClose->Click());
        Step(); // the mediation reports the close during the next frame
        EXPECT_EQ(got, std::optional<bool>(c.rewarded)) << c.tenthsWatched;
        // The count runs over the whole test: still 0 after the early close, then 1 after the full
        // one.
        EXPECT_EQ(rewardSounds(), c.rewardSounds) << c.tenthsWatched;
        Step();
        EXPECT_EQ(ads->placeholder(), nullptr);
    }
    // Both closes are counted, the one without a reward too, so the counter reaches 2 and its
    // milestone is reported once.
    EXPECT_EQ(engine::Prefs::GetInt("REWARDEDS_NB1", 0), 2);
    EXPECT_EQ(CountEvents("attribution.jsonl", "2_rewardeds_watched"), 1);
}

TEST_F(AdsTest, GameFreezesAndMusicPausesWhileShown) {
    WriteClip("Sounds/Musics/Theme");
    AdsManager* ads = Start("real");
    SoundManager* sound = hub->GetSoundManager();
    sound->PlayMusic("Theme", 1.f);
    // A scale other than 1 shows at the end that closing brings back the scale found before the ad
    // and does not just set 1.
    engine::Time::SetTimeScale(0.5f);
    WaitLoaded(ads);
    std::optional<bool> got;
    ASSERT_TRUE(ads->ShowRewarded([&](bool r) { got = r; }));
    // The music is paused inside the call, before any frame. Visibility and the time scale are
    // checked after one.
    EXPECT_TRUE(sound->musicSource()->isPaused());
    Step();
    EXPECT_TRUE(ads->IsInterstitialOrRewardedVisible());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);
    float gameTime = engine::Time::time();
    // 1.2 s of frames pass with the time scale at 0. The reward granted below shows that the 1 s
    // countdown does not run on game time.
    Step(0.1f, 12);
    EXPECT_FLOAT_EQ(engine::Time::time(), gameTime) << "game time stood still";
    EXPECT_TRUE(sound->musicSource()->isPaused());
    ads->placeholder()->Close();
    Step();
    EXPECT_EQ(got, std::optional<bool>(true));
    EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_TRUE(sound->musicSource()->isPlaying());
}

TEST_F(AdsTest, InstantFillCompletesWithTheRewardOnTheNextFrame) {
    AdsManager* ads = Start("instant");
    Step();
    ASSERT_TRUE(ads->IsRewardBasedVideo());
    std::optional<bool> got;
    ASSERT_TRUE(ads->ShowRewarded([&](bool r) { got = r; }));
    // Even with an instant fill the answer is not given inside a successful show. Only a refusal
    // answers before returning.
    EXPECT_FALSE(got.has_value());
    Step();
    EXPECT_EQ(got, std::optional<bool>(true));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
}

// A follow-up runs once: not kept after the answer it got at once, not kept after its close,
// and a follow-up that shows the next placement from inside does not destroy itself.
TEST_F(AdsTest, EachFollowUpRunsOnceAndMayShowTheNext) {
    // Only the hub's first frame has run, 1/60 s of the 0.5 s load, so the show below is refused.
    AdsManager* ads = Start("real"); // still loading
    std::vector<std::string> calls;
    EXPECT_FALSE(
        ads->ShowRewarded([&](bool r) { calls.push_back(std::string("early:") + (r ? "1" : "0")); }));
    EXPECT_EQ(calls, std::vector<std::string>{"early:0"});
    // The cast is to a reference, so another kind of service would throw and fail the test instead
    // of leaving a null pointer.
    dynamic_cast<engine::LocalAdsService&>(engine::Services::Ads()).SetMode(engine::AdsMode::Instant);
    Step();
    ASSERT_TRUE(ads->IsRewardBasedVideo());
    // Shown through the mediation directly (not through the manager): no follow-up belongs to it.
    engine::Services::Ads().ShowRewarded(MVConfig::Current().RewardedId());
    // Three frames let this ad finish. Had the manager kept the refused follow-up, its close would
    // add a second "early" entry here.
    Step(1.f / 60.f, 3);
    EXPECT_EQ(calls, std::vector<std::string>{"early:0"});

    ASSERT_TRUE(ads->IsRewardBasedVideo());
    // 64 characters exceed the small buffer of the usual string implementations. If the running
    // follow-up were destroyed by the next ShowRewarded, reading name afterwards would touch freed
    // memory.
    const std::string name(64, 'n'); // on the heap, inside the follow-up's own state
    ASSERT_TRUE(ads->ShowRewarded([&calls, ads, name](bool r) {
        calls.push_back(std::string("first:") + (r ? "1" : "0"));
        ads->ShowRewarded(
            [&calls](bool again) { calls.push_back(std::string("second:") + (again ? "1" : "0")); });
        calls.push_back(name.substr(0, 1)); // still its own state after setting the next one
    }));
    Step(1.f / 60.f, 3);
    // The order proves the nesting: "second:0" comes before "n", so the inner show was refused and
    // answered inside the outer follow-up, which then went on with its own state intact.
    EXPECT_EQ(calls, (std::vector<std::string>{"early:0", "first:1", "second:0", "n"}));
    engine::Services::Ads().ShowRewarded(MVConfig::Current().RewardedId());
    Step(1.f / 60.f, 3);
    EXPECT_EQ(calls.size(), 4u) << "no follow-up is called a second time";
}

TEST_F(AdsTest, ConsentDialogStoresTheAnswer) {
    AdsManager* ads = Start("real");
    Step();
    EXPECT_TRUE(ads->isStarted());
    // The dialog is looked up one frame after the request, and by type, since DisplayGDPR hands
    // nothing back here.
    ads->DisplayGDPR();
    Step();
    auto* dialog = world->FindObjectOfType<ConsentDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->bDecline->Click());
    // One refusal reaches three places: the stored setting, the mediation's consent flag and the
    // consent service. HasAnswered is true although the answer was no, as it records that the
    // player chose, not what.
    EXPECT_FALSE(hub->GetDataManager()->GetGDPRAds());
    EXPECT_FALSE(platform->ads().hasUserConsent());
    EXPECT_TRUE(platform->consent().HasAnswered());
    EXPECT_EQ(CountLog(MVConfig::Current().privacyPolicyUrl), 1);
}

} // namespace Morvane::testing
