// The game's one seam to its services: with the hub, each call reaches its manager; without
// it (a bare scene), each answers as the service does when it cannot serve.
#include "ServicesFixture.h"

#include <optional>

#include "game/frame/MVConfig.h"
#include "game/services/GameServices.h"

namespace Morvane::testing {

namespace {

struct SeamCase {
    const char* adsMode; // null: no hub at all
    bool rewarded;
    bool playsDirect; // the effect plays on the seam's own source, not the sound service's
};

const SeamCase SEAM_CASES[] = {{nullptr, false, true}, {"never", false, false}, {"instant", true, false}};

} // namespace

class GameServicesTest : public ServicesFixture, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(GameServicesTest, EachCallReachesItsManagerOrAnswersAsAServiceThatCannotServe) {
    const SeamCase& c = GetParam();
    WriteClip("Sounds/Effects/Hit");
    if (c.adsMode) {
        MVConfig::Current().adsMode = c.adsMode;
        MakeHub();
        Step(0.1f, 3); // the placements load
    }
    services::PlayEffect("Hit", 1.f, 1.2f, "seam");
    services::PlayEffect("Missing", 1.f, 1.f, "seam"); // a bare scene plays what it has, quietly
    int plays = 0;
    for (const auto& p : audio().plays)
        plays += p.clip == "Sounds/Effects/Hit";
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(world->Find("EffectSounds") != nullptr, c.playsDirect);
    if (c.playsDirect) {
        EXPECT_EQ(CountLog("Missing"), 0);
    }
    EXPECT_EQ(services::IsRewardBasedVideo(), c.rewarded);
    std::optional<bool> got;
    services::ShowRewarded([&](bool r) { got = r; });
    int ran = 0;
    services::ShowInterstitial([&] { ++ran; });
    Step(0.1f, 3);
    EXPECT_EQ(got, std::optional<bool>(c.rewarded));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(services::IsAdOnScreen());
}

INSTANTIATE_TEST_SUITE_P(Hubs, GameServicesTest, ::testing::ValuesIn(SEAM_CASES),
                         [](const ::testing::TestParamInfo<SeamCase>& param) {
                             return std::string(param.param.adsMode ? param.param.adsMode : "NoHub");
                         });

} // namespace Morvane::testing
