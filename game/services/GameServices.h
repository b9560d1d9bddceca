#pragma once
// The frame's services as every folder of the game calls them: sound effects and the
// advertising placements. Each call finds its manager through the service hub and, when the
// hub or the manager is missing (a bare test scene), does what the service does when it
// cannot serve: an effect plays on a shared source of its own (when its clip is there), a
// rewarded request reports no reward, an interstitial request runs its follow-up at once,
// and no advert is on screen.
#include <functional>
#include <string>

namespace Morvane::services {

// A one-shot sound effect by clip name; the same name and key do not start again within
// `delta` seconds.
void PlayEffect(const std::string& song, float volume = 1.f, float pitch = 1.f, const std::string& key = "",
                float delta = 0.03f);

// A full-screen advert (interstitial or rewarded) is on screen.
bool IsAdOnScreen();
// Whether a rewarded placement is ready to be shown.
bool IsRewardBasedVideo();
// Shows a rewarded placement; `done` later receives whether the reward was earned, or false
// at once when none can be shown.
void ShowRewarded(std::function<void(bool)> done);
// Asks for an interstitial; `action` runs when it closes, or at once when none is shown.
void ShowInterstitial(std::function<void()> action, float delay = -1.f, bool force = false);

} // namespace Morvane::services
