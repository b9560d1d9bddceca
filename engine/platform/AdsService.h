#pragma once
// AdsService: the advertising mediation as the game sees it. Placements are loaded, then
// shown; the outcome comes back through the events, always on the main thread during a
// frame (never from inside the call that caused it), as a phone SDK reports them.
//
// A phone build puts its SDK behind this interface; LocalAdsService is the stand-in.
#include <string>

#include "engine/core/Event.h"

namespace engine {

// What the mediation reports once it has started.
struct AdsConfiguration {
    // 1 when a consent dialog applies to this user.
    int consentDialogState = 0;
    std::string countryCode;
};

class AdsService {
public:
    virtual ~AdsService() = default;

    // Starts the mediation; onInitialized follows.
    virtual void Initialize(const std::string& accountKey, const std::string& userId) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
    virtual void SetVerboseLogging(bool on) = 0;

    // Rewarded placements: loaded, then shown once each.
    virtual void LoadRewarded(const std::string& placement) = 0;
    virtual bool IsRewardedReady(const std::string& placement) const = 0;
    virtual void ShowRewarded(const std::string& placement) = 0;

    // Interstitial placements: the same cycle, without a reward.
    virtual void LoadInterstitial(const std::string& placement) = 0;
    virtual bool IsInterstitialReady(const std::string& placement) const = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;

    // The mediation's debugging screen and consent flow (nothing on builds without them).
    virtual void ShowMediationDebugger() {}
    // Whether a full-screen placement covers the game now.
    virtual bool IsShowing() const = 0;

    Event<const AdsConfiguration&> onInitialized;
    // Each event carries the placement identifier.
    Event<const std::string&> onRewardedLoaded;
    Event<const std::string&> onRewardedLoadFailed;
    Event<const std::string&> onRewardedDisplayed;
    Event<const std::string&> onRewardedReceivedReward;
    Event<const std::string&> onRewardedDisplayFailed;
    Event<const std::string&> onRewardedHidden;
    Event<const std::string&> onRewardedClicked;
    Event<const std::string&> onInterstitialLoaded;
    Event<const std::string&> onInterstitialLoadFailed;
    Event<const std::string&> onInterstitialDisplayed;
    Event<const std::string&> onInterstitialDisplayFailed;
    Event<const std::string&> onInterstitialHidden;
};

} // namespace engine
