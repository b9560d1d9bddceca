#pragma once
// AdsManager: between the game and the ads mediation service. It starts the mediation with
// the user's consent, keeps a rewarded placement loaded, shows it on request and tells the
// caller whether the reward was earned. The game shows no interstitial and no banner: an
// interstitial request runs its follow-up at once. While a rewarded placement covers the
// screen the game is frozen (time scale 0) and the music is paused.
#include <functional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"
#include "game/frame/BaseManager.h"
#include "game/services/LocalMediation.h"

namespace Morvane {

// What the mediation service reports at its start.
struct MediationConfiguration {
    // 1 when a consent dialog applies to this user (the privacy button is then meaningful).
    int consentDialogState = 0;
    std::string countryCode;
};

class AdsManager : public BaseManager {
public:
    static constexpr const char* TYPE_NAME = "AdsManager";
    const char* TypeName() const override { return TYPE_NAME; }
    void Describe(engine::FieldVisitor& v) override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // Seconds before a placement that failed to load is asked for again.
    static constexpr float RELOAD_DELAY = 2.f;

    engine::Ref<engine::Image> iInterstitial;
    engine::Ref<engine::Image> iBanner;
    // The local mediation's screens.
    engine::AssetPath pfPlaceholder{"UI/AdsPlaceholder"};
    engine::AssetPath pfConsentDialog{"UI/ConsentDialog"};

    bool rewardedVisible() const { return _rewardedVisible; }
    bool interstitialVisible() const { return _interstitialVisible; }
    std::function<void(bool)> aRewarded;

    void Awake() override;
    void Update() override;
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
    LocalMediation& mediation() { return _mediation; }
    bool hasDataPrivacy() const { return _hasDataPrivacy; }
    bool isEnableRewarded() const { return _isEnableRewarded; }

    // The mediation service's notifications (its callbacks arrive on the main thread).
    void OnSdkInitialized(const MediationConfiguration& configuration);
    void OnRewardedLoaded();
    void OnRewardedLoadFailed();
    void OnRewardedDisplayed();
    void OnRewardedReceivedReward();
    void OnRewardedDisplayFailed();
    void OnRewardedHidden();
    void OnRewardedClicked();

private:
    void InitializeRewarded();
    void LoadRewarded();
    void ConnectMediation();
    std::string DeviceId();
    static void DebugLog(const std::string& message);

    bool _rewardedVisible = false;
    bool _interstitialVisible = false;
    bool _finishRewarded = false;
    bool _isEnableRewarded = false;
    bool _hasDataPrivacy = false;
    bool _started = false;
    MediationConfiguration _sdkConfiguration;
    float _onDisplayTimeScale = 1.f;
    LocalMediation _mediation;
};

} // namespace Morvane
