#pragma once
// The bonus menus' calls into the advertising service. Without a service hub or its ads
// manager, a rewarded request reports no reward and an interstitial request runs its
// follow-up at once, as the service itself does when nothing can be shown.
#include <functional>

namespace Morvane::bonus {

void ShowRewarded(std::function<void(bool)> done);
void ShowInterstitial(std::function<void()> action);

} // namespace Morvane::bonus
