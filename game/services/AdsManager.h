#pragma once
// AdsManager: between the game and the ads mediation service. It starts the mediation with
// the user's consent, keeps a rewarded placement loaded, shows it on request and tells the
// caller whether the reward was earned. The game shows no interstitial and no banner: an
// interstitial request runs its follow-up at once. While a rewarded placement covers the
// screen the game is frozen (time scale 0) and the music is paused.
#include <functional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/platform/AdsService.h"
#include "engine/ui/Graphic.h"
#include "game/frame/BaseManager.h"
#include "game/services/AdsScreens.h"

namespace Morvane {

class AdsManager : public BaseManager {
public:
    DINO_COMPONENT(AdsManager, BaseManager)
    void Describe(engine::FieldVisitor& v) override;

    // Seconds before a placement that failed to load is asked for again.
    static constexpr float RELOAD_DELAY = 2.f;
    // Played when a rewarded advertisement ends with its reward earned.
    static constexpr const char* REWARD_EFFECT = "Reward";

    engine::Ref<engine::Image> iInterstitial;
    engine::Ref<engine::Image> iBanner;
    // The screens of the local mediation, drawn with the game's widgets.
    engine::AssetPath pfPlaceholder{"UI/AdsPlaceholder"};
    engine::AssetPath pfConsentDialog{"UI/ConsentDialog"};

    bool rewardedVisible() const { return _rewardedVisible; }
    bool interstitialVisible() const { return _interstitialVisible; }
    std::function<void(bool)> aRewarded;

    void Awake() override;
    void OnDestroyNotQuitting() override;

    // Shows a rewarded placement when one is ready (true); `action` later receives whether
    // the reward was earned. When none is ready, `action(false)` runs at once (false).
    bool ShowRewarded(std::function<void(bool)> action);
    bool IsRewardBasedVideo() const;
    // No interstitials are shown: `action` runs at once; `delai` and `force` change nothing.
    bool ShowInterstitial(std::function<void()> action, float delai = 0.f, bool force = false);
    bool IsInterstitialOrRewardedVisible() const { return _rewardedVisible || _interstitialVisible; }
    // The consent dialog for an existing user, then the privacy policy page.
    void DisplayGDPR();
    // The mediation's debugging screen (the version label's double press).
    void ShowMediationDebugger();

    bool isStarted() const { return _started; }
    bool hasDataPrivacy() const { return _hasDataPrivacy; }
    bool isEnableRewarded() const { return _isEnableRewarded; }
    // The placeholder screen on show, if any (local mediation only).
    AdsPlaceholder* placeholder() const { return _placeholder.get(); }

private:
    void Subscribe(engine::AdsService& ads);
    void OnSdkInitialized(const engine::AdsConfiguration& configuration);
    void InitializeRewarded();
    void LoadRewarded();
    std::string DeviceId();
    static bool IsRewarded(const std::string& placement);
    static void DebugLog(const std::string& message);

    // The rewarded placement's notifications.
    void OnRewardedLoadFailed();
    void OnRewardedDisplayed();
    void OnRewardedHidden();

    bool _rewardedVisible = false;
    bool _interstitialVisible = false;
    bool _finishRewarded = false;
    bool _isEnableRewarded = false;
    bool _hasDataPrivacy = false;
    bool _started = false;
    engine::AdsConfiguration _sdkConfiguration;
    float _onDisplayTimeScale = 1.f;
    engine::Ref<AdsPlaceholder> _placeholder;
};

} // namespace Morvane
