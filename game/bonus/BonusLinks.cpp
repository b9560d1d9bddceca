/*
 * Passes both kinds of request to the ads manager, looked up through the hub on each call, and
 * answers the callback itself when there is none.
 */
#include "game/bonus/BonusLinks.h"

#include "game/frame/MVManager.h"
#include "game/services/AdsManager.h"

namespace Morvane::bonus {

namespace {
AdsManager* Ads() {
    MVManager* hub = MVManager::instance.get();
    return hub ? hub->GetAdsManager() : nullptr;
}
} // namespace

void ShowRewarded(std::function<void(bool)> done) {
    if (AdsManager* ads = Ads()) {
        ads->ShowRewarded(std::move(done));
        return;
    }
    // Calling an empty std::function throws, hence the test.
    if (done) done(false);
}

void ShowInterstitial(std::function<void()> action) {
    if (AdsManager* ads = Ads()) {
        ads->ShowInterstitial(std::move(action), -1.f, false);
        return;
    }
    if (action) action();
}

} // namespace Morvane::bonus
