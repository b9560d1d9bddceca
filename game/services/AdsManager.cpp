#include "game/services/AdsManager.h"

#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "game/services/MVDataManager.h"
#include "game/services/MvReporting.h"
#include "game/services/SoundManager.h"

namespace Morvane {

namespace {
MVDataManager* Data() {
    MVManager* hub = MVManager::instance.get();
    return hub ? hub->GetDataManager() : nullptr;
}
SoundManager* Sound() {
    MVManager* hub = MVManager::instance.get();
    return hub ? hub->GetSoundManager() : nullptr;
}
} // namespace

void AdsManager::Describe(engine::FieldVisitor& v) {
    BaseManager::Describe(v);
    v.Field("iInterstitial", iInterstitial);
    v.Field("iBanner", iBanner);
    v.Field("pfPlaceholder", pfPlaceholder);
    v.Field("pfConsentDialog", pfConsentDialog);
    v.Field("_finishRewarded", _finishRewarded);
    v.Field("_isEnableRewarded", _isEnableRewarded);
    v.Field("_hasDataPrivacy", _hasDataPrivacy);
    v.Field("_onDisplayTimeScale", _onDisplayTimeScale);
}

void AdsManager::DebugLog(const std::string& message) {
    if (MVConfig::Current().HasLog(GUAds)) engine::Debug::Log("[Ads] " + message);
}

void AdsManager::Awake() {
    BaseManager::Awake();
    if (MVManager* hub = mvManager()) hub->adsManager.SetObject(this);
    if (iInterstitial) iInterstitial->gameObject()->SetActive(false);
    if (iBanner) iBanner->gameObject()->SetActive(false);
    if (!MVConfig::Current().HasAnyPlacement()) {
        engine::Debug::LogWarning("[Ads] not init");
        return;
    }
    ConnectMediation();
}

std::string AdsManager::DeviceId() {
    MVDataManager* data = Data();
    std::string id = data ? data->GetAdvertisingId() : "";
    if (id.empty()) {
        // Not the game's seeded generator: seeded runs must not depend on the save folder.
        id = "local-" + std::to_string(std::random_device{}() % 900000 + 100000);
        if (data) data->SetAdvertisingId(id);
    }
    return id;
}

void AdsManager::ConnectMediation() {
    const MVConfig& config = MVConfig::Current();
    _mediation.mode = LocalMediation::ParseMode(config.adsMode);
    _mediation.countdown = config.adsCountdown;
    _mediation.placeholderTemplate = pfPlaceholder.path;
    _mediation.consentTemplate = pfConsentDialog.path;
    _mediation.listener.onSdkInitialized = [this](const MediationConfiguration& c) { OnSdkInitialized(c); };
    _mediation.SetSdkKey(config.sdkKey);
    _mediation.SetUserId(DeviceId());
    _mediation.SetVerboseLogging(config.HasLog(GUAds));
    _mediation.Initialize();
}

void AdsManager::Update() {
    BaseManager::Update();
    // Real time: a placement covering the screen freezes game time.
    _mediation.Step(engine::Time::unscaledDeltaTime());
}

void AdsManager::OnDestroyNotQuitting() {
    // A placement still on screen must not leave the game frozen.
    if (_rewardedVisible) engine::Time::SetTimeScale(_onDisplayTimeScale);
    _mediation.listener = {};
}

void AdsManager::OnSdkInitialized(const MediationConfiguration& configuration) {
    _started = true;
    _sdkConfiguration = configuration;
    MvReporting::StartAttribution();
    if (configuration.consentDialogState == 1) _hasDataPrivacy = true;
    MVDataManager* data = Data();
    _mediation.SetHasUserConsent(data ? data->GetGDPRAds() : true);
    _mediation.SetIsAgeRestrictedUser(false);
    if (!MVConfig::Current().RewardedId().empty()) InitializeRewarded();
}

void AdsManager::InitializeRewarded() {
    _isEnableRewarded = true;
    LocalMediation::Listener& l = _mediation.listener;
    l.onRewardedLoaded = [this] { OnRewardedLoaded(); };
    l.onRewardedLoadFailed = [this] { OnRewardedLoadFailed(); };
    l.onRewardedDisplayed = [this] { OnRewardedDisplayed(); };
    l.onRewardedReceivedReward = [this] { OnRewardedReceivedReward(); };
    l.onRewardedDisplayFailed = [this] { OnRewardedDisplayFailed(); };
    l.onRewardedHidden = [this] { OnRewardedHidden(); };
    LoadRewarded();
}

void AdsManager::LoadRewarded() { _mediation.LoadRewarded(MVConfig::Current().RewardedId()); }

bool AdsManager::IsRewardBasedVideo() const {
    return _isEnableRewarded && _mediation.IsRewardedReady(MVConfig::Current().RewardedId());
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    aRewarded = std::move(action);
    if (!IsRewardBasedVideo()) {
        if (aRewarded) aRewarded(false);
        return false;
    }
    if (SoundManager* sound = Sound()) sound->PauseMusic();
    _finishRewarded = false;
    _mediation.ShowRewarded(MVConfig::Current().RewardedId(), transform());
    return true;
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float, bool) {
    if (action) action();
    return false;
}

void AdsManager::OnRewardedLoaded() { DebugLog("rewarded loaded"); }

void AdsManager::OnRewardedLoadFailed() {
    DebugLog("rewarded failed to load; retrying");
    gameObject()->world()->scheduler().Invoke(this, RELOAD_DELAY, [this] { LoadRewarded(); });
}

void AdsManager::OnRewardedDisplayed() {
    _rewardedVisible = true;
    _onDisplayTimeScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.f);
    MvReporting::AnalyticsEvent("mv_rewarded_displayed", {{"placement", MVConfig::Current().RewardedId()}});
    if (MVDataManager* data = Data()) data->IncrementRewardedsNb();
}

void AdsManager::OnRewardedReceivedReward() { _finishRewarded = true; }

void AdsManager::OnRewardedDisplayFailed() {
    DebugLog("rewarded failed to display");
    LoadRewarded();
}

void AdsManager::OnRewardedHidden() {
    _rewardedVisible = false;
    engine::Time::SetTimeScale(_onDisplayTimeScale);
    LoadRewarded();
    if (SoundManager* sound = Sound()) sound->UnPauseMusic();
    if (aRewarded) aRewarded(_finishRewarded);
}

void AdsManager::OnRewardedClicked() { MvReporting::AnalyticsEvent("mv_rewarded_clicked"); }

void AdsManager::DisplayGDPR() {
    engine::Ref<AdsManager> self(this);
    _mediation.ShowConsentDialog(transform(), [self](bool error) {
        AdsManager* ads = self.get();
        if (!ads || error) return;
        if (MVDataManager* data = Data()) data->SetGDPRAds(ads->_mediation.hasUserConsent());
        MvReporting::OpenUrl(MVConfig::Current().privacyPolicyUrl);
    });
}

void AdsManager::ShowMediationDebugger() { _mediation.ShowDebugger(); }

} // namespace Morvane
