/*
 * Runs the rewarded placement from start-up to reward. Awake starts the mediation service, whose
 * initialized event passes on the consent, subscribes to the rewarded events and asks for the
 * first load. ShowRewarded stores the caller's follow-up; the service's events then freeze the
 * game, record the reward and, on hiding, restore the game, request the next load and run the
 * follow-up. The state shared between these events is _rewardedVisible, _finishRewarded,
 * _onDisplayTimeScale and aRewarded.
 */
#include "game/services/AdsManager.h"

#include <random>

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "game/services/MVDataManager.h"
#include "game/services/MvReporting.h"
#include "game/services/SoundManager.h"

namespace Morvane {

namespace {
// Looked up afresh on each call and null when there is no hub, so callers test the result every
// time.
MVDataManager* Data() {
    MVManager* hub = MVManager::instance.get();
    return hub ? hub->GetDataManager() : nullptr;
}
SoundManager* Sound() {
    MVManager* hub = MVManager::instance.get();
    return hub ? hub->GetSoundManager() : nullptr;
}
engine::AdsService& Ads() {
    return engine::Services::Ads();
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

// The service's events carry a placement id; handlers use this to ignore those that concern
// another placement.
bool AdsManager::IsRewarded(const std::string& placement) {
    return placement == MVConfig::Current().RewardedId();
}

void AdsManager::Awake() {
    BaseManager::Awake();
    if (MVManager* hub = mvManager()) hub->adsManager = this;
    if (iInterstitial) iInterstitial->gameObject()->SetActive(false);
    if (iBanner) iBanner->gameObject()->SetActive(false);
    const MVConfig& config = MVConfig::Current();
    // Without a configured placement the service is never initialized, so OnSdkInitialized is not
    // registered and no rewarded load is requested from here.
    if (!config.HasAnyPlacement()) {
        engine::Debug::LogWarning("[Ads] not init");
        return;
    }
    engine::AdsService& ads = Ads();
    // The local stand-in fills as the configuration (or the command line) says.
    if (auto* local = dynamic_cast<engine::LocalAdsService*>(&ads)) {
        engine::AdsMode mode;
        // A mode that cannot be parsed leaves the local service's current mode in place; the
        // warning names the mode kept.
        if (engine::ParseAdsMode(config.adsMode, &mode))
            local->SetMode(mode);
        else
            engine::Debug::LogWarning("[Ads] unknown ads mode \"" + config.adsMode + "\"; kept " +
                                      engine::AdsModeName(local->settings().mode));
    }
    // Registered before Initialize, so that a service which reports completion from inside that
    // call is still heard.
    ads.onInitialized.AddListener(this, [this](const engine::AdsConfiguration& c) { OnSdkInitialized(c); });
    ads.SetVerboseLogging(config.HasLog(GUAds));
    ads.Initialize(config.sdkKey, DeviceId());
}

std::string AdsManager::DeviceId() {
    MVDataManager* data = Data();
    std::string id = data ? data->GetAdvertisingId() : "";
    if (id.empty()) {
        // Not the game's seeded generator: seeded runs must not depend on the save folder.
        id = "local-" + std::to_string(std::random_device{}() % 900000 + 100000);
        // Handed to the data manager so that a later call can find it; without that manager each
        // call makes a new id.
        if (data) data->SetAdvertisingId(id);
    }
    return id;
}

void AdsManager::OnDestroyNotQuitting() {
    // A placement still on screen must not leave the game frozen.
    if (_rewardedVisible) engine::Time::SetTimeScale(_onDisplayTimeScale);
}

void AdsManager::OnSdkInitialized(const engine::AdsConfiguration& configuration) {
    _started = true;
    _sdkConfiguration = configuration;
    MvReporting::StartAttribution();
    // Any other state leaves the flag as it was rather than clearing it, so a value set through
    // Describe survives.
    if (configuration.consentDialogState == 1) _hasDataPrivacy = true;
    MVDataManager* data = Data();
    // The consent and age settings go to the service before InitializeRewarded, so the first load
    // is requested with them already in place.
    Ads().SetHasUserConsent(data ? data->GetGDPRAds() : true);
    Ads().SetIsAgeRestrictedUser(false);
    if (!MVConfig::Current().RewardedId().empty()) InitializeRewarded();
}

void AdsManager::InitializeRewarded() {
    _isEnableRewarded = true;
    // Listeners come before the load, otherwise a result delivered during the request would be
    // lost, and with it the retry after a failure.
    Subscribe(Ads());
    LoadRewarded();
}

void AdsManager::Subscribe(engine::AdsService& ads) {
    ads.onRewardedLoaded.AddListener(this, [](const std::string& p) {
        if (IsRewarded(p)) DebugLog("rewarded loaded");
    });
    ads.onRewardedLoadFailed.AddListener(this, [this](const std::string& p) {
        if (IsRewarded(p)) OnRewardedLoadFailed();
    });
    ads.onRewardedDisplayed.AddListener(this, [this](const std::string& p) {
        if (IsRewarded(p)) OnRewardedDisplayed();
    });
    ads.onRewardedReceivedReward.AddListener(this, [this](const std::string& p) {
        // Only recorded here; the caller is told in OnRewardedHidden. A reward event that came
        // after the hidden event would therefore not count for that showing.
        if (IsRewarded(p)) _finishRewarded = true;
    });
    ads.onRewardedDisplayFailed.AddListener(this, [this](const std::string& p) {
        if (!IsRewarded(p)) return;
        DebugLog("rewarded failed to display");
        LoadRewarded(); // the caller's follow-up is not called
    });
    ads.onRewardedHidden.AddListener(this, [this](const std::string& p) {
        if (IsRewarded(p)) OnRewardedHidden();
    });
    ads.onRewardedClicked.AddListener(this, [](const std::string& p) {
        MvReporting::AnalyticsEvent("mv_rewarded_clicked", {{"placement", p}});
    });
}

// Requested at start-up, after a failed load, after a failed display and after each close, so that
// another placement can be ready for the next request.
void AdsManager::LoadRewarded() {
    Ads().LoadRewarded(MVConfig::Current().RewardedId());
}

bool AdsManager::IsRewardBasedVideo() const {
    // The flag is tested first, so the service is not asked about a placement before rewarded
    // advertising is enabled.
    return _isEnableRewarded && Ads().IsRewardedReady(MVConfig::Current().RewardedId());
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    if (!IsRewardBasedVideo() || _rewardedVisible) {
        // Answered at once and not kept: no later close may call it a second time, and a
        // placement on screen keeps its own follow-up.
        if (action) action(false);
        return false;
    }
    // Stored, and the reward flag cleared, before the service is called: its events may rely on
    // both, and a reward from the previous showing must not count for this one.
    aRewarded = std::move(action);
    if (SoundManager* sound = Sound()) sound->PauseMusic();
    _finishRewarded = false;
    Ads().ShowRewarded(MVConfig::Current().RewardedId());
    return true;
}

// The follow-up has already run by the time this returns; false tells the caller that nothing was
// shown.
bool AdsManager::ShowInterstitial(std::function<void()> action, float, bool) {
    if (action) action();
    return false;
}

void AdsManager::OnRewardedLoadFailed() {
    DebugLog("rewarded failed to load; retrying");
    // Each failed attempt schedules the next one, so retries go on every RELOAD_DELAY seconds,
    // without a limit, until a load succeeds.
    gameObject()->world()->scheduler().Invoke(this, RELOAD_DELAY, [this] { LoadRewarded(); });
}

void AdsManager::OnRewardedDisplayed() {
    _rewardedVisible = true;
    // Must be read before the scale is set to 0. A game running at 1 saves 1 and gets 1 back on
    // close; in the reverse order it would save 0 and stay frozen.
    _onDisplayTimeScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.f);
    MvReporting::AnalyticsEvent("mv_rewarded_displayed", {{"placement", MVConfig::Current().RewardedId()}});
    if (MVDataManager* data = Data()) data->IncrementRewardedsNb();
    // The local mediation has no screen of its own: draw its placeholder.
    if (auto* local = dynamic_cast<engine::LocalAdsService*>(&Ads()); local && local->IsShowing()) {
        engine::GameObject* screen = engine::InstantiateTemplate(pfPlaceholder.path, transform());
        _placeholder = screen ? screen->GetComponent<AdsPlaceholder>() : nullptr;
        // The placeholder's Refresh does nothing until it has its service, so the countdown
        // depends on this line.
        if (_placeholder) _placeholder->service = local;
    }
}

void AdsManager::OnRewardedHidden() {
    // Cleared before the follow-up runs, because ShowRewarded refuses a request while this is
    // true.
    _rewardedVisible = false;
    if (_placeholder) engine::Destroy(_placeholder->gameObject());
    _placeholder = nullptr;
    engine::Time::SetTimeScale(_onDisplayTimeScale);
    LoadRewarded();
    if (SoundManager* sound = Sound()) {
        sound->UnPauseMusic();
        if (_finishRewarded) sound->PlayEffect(REWARD_EFFECT, 1.f, "", 0.03f);
    }
    // Taken out before the call: each follow-up runs once, and one that shows the next
    // placement from inside sets the next follow-up without destroying itself.
    std::function<void(bool)> action = std::move(aRewarded);
    aRewarded = nullptr;
    // The flag is passed by value, so a follow-up that calls ShowRewarded, which resets the
    // member, still holds the result of the placement just closed.
    if (action) action(_finishRewarded);
}

void AdsManager::DisplayGDPR() {
    engine::GameObject* screen = engine::InstantiateTemplate(pfConsentDialog.path, transform());
    ConsentDialog* dialog = screen ? screen->GetComponent<ConsentDialog>() : nullptr;
    if (!dialog) {
        engine::Debug::LogError("[Ads] consent dialog template '" + pfConsentDialog.path +
                                "' has no ConsentDialog");
        // An instance without the component could never be answered, so it is removed instead of
        // staying on screen.
        if (screen) engine::Destroy(screen);
        return;
    }
    // Captures nothing and looks up its services when called, so the answer does not depend on
    // this manager still existing. The privacy page opens after either answer.
    dialog->onAnswer = [](bool accepted) {
        engine::Services::Consent().SetAnswer(accepted);
        if (MVDataManager* data = Data()) data->SetGDPRAds(accepted);
        Ads().SetHasUserConsent(accepted);
        MvReporting::OpenUrl(MVConfig::Current().privacyPolicyUrl);
    };
}

void AdsManager::ShowMediationDebugger() {
    Ads().ShowMediationDebugger();
}

} // namespace Morvane
