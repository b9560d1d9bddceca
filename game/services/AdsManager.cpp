#include "game/services/AdsManager.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "game/services/MVDataManager.h"
#include "game/services/MvReporting.h"
#include "game/services/SoundManager.h"

namespace Morvane {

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

void AdsManager::Update() { BaseManager::Update(); }
void AdsManager::OnDestroyNotQuitting() {}
void AdsManager::ConnectMediation() {}

void AdsManager::OnSdkInitialized(const MediationConfiguration& configuration) {
    _started = true;
    _sdkConfiguration = configuration;
    MvReporting::StartAttribution();
    if (configuration.consentDialogState == 1) _hasDataPrivacy = true;
    if (!MVConfig::Current().RewardedId().empty()) InitializeRewarded();
}

void AdsManager::InitializeRewarded() {
    _isEnableRewarded = true;
    LoadRewarded();
}

void AdsManager::LoadRewarded() {}

bool AdsManager::IsRewardBasedVideo() const { return false; }

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    aRewarded = std::move(action);
    if (!IsRewardBasedVideo()) {
        if (aRewarded) aRewarded(false);
        return false;
    }
    MVManager* hub = mvManager();
    if (SoundManager* sound = hub ? hub->GetSoundManager() : nullptr) sound->PauseMusic();
    _finishRewarded = false;
    return true;
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float, bool) {
    if (action) action();
    return false;
}

void AdsManager::OnRewardedLoaded() { DebugLog("rewarded loaded"); }

void AdsManager::OnRewardedLoadFailed() {
    DebugLog("rewarded failed to load; retrying");
}

void AdsManager::OnRewardedDisplayed() {
    _rewardedVisible = true;
    _onDisplayTimeScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.f);
    MvReporting::AnalyticsEvent("mv_rewarded_displayed", {{"placement", MVConfig::Current().RewardedId()}});
    if (MVDataManager* data = mvManager() ? mvManager()->GetDataManager() : nullptr) data->IncrementRewardedsNb();
}

void AdsManager::OnRewardedReceivedReward() { _finishRewarded = true; }

void AdsManager::OnRewardedDisplayFailed() { LoadRewarded(); }

void AdsManager::OnRewardedHidden() {
    _rewardedVisible = false;
    engine::Time::SetTimeScale(_onDisplayTimeScale);
    LoadRewarded();
    MVManager* hub = mvManager();
    if (SoundManager* sound = hub ? hub->GetSoundManager() : nullptr) sound->UnPauseMusic();
    if (aRewarded) aRewarded(_finishRewarded);
}

void AdsManager::OnRewardedClicked() { MvReporting::AnalyticsEvent("mv_rewarded_clicked"); }

void AdsManager::DisplayGDPR() {}
void AdsManager::ShowMediationDebugger() {}

} // namespace Morvane
