// Rewarded and interstitial flows of the ads manager.
#include "ServicesFixture.h"

#include "engine/core/Time.h"
#include "game/services/AdsManager.h"

namespace Morvane::testing {

using AdsTest = ServicesFixture;

TEST_F(AdsTest, InterstitialRunsItsActionAtOnce) {
    MakeHub();
    AdsManager* ads = hub->GetAdsManager();
    ASSERT_NE(ads, nullptr);
    struct Case {
        float delai;
        bool force;
    } cases[] = {{0.f, false}, {3.f, true}};
    for (const Case& c : cases) {
        int ran = 0;
        EXPECT_FALSE(ads->ShowInterstitial([&] { ++ran; }, c.delai, c.force));
        EXPECT_EQ(ran, 1);
    }
    EXPECT_FALSE(ads->ShowInterstitial(nullptr));
    EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
}

} // namespace Morvane::testing
