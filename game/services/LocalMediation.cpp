/*
 * Stands in for an ad SDK: calls record what was asked, and Step later turns it into listener
 * callbacks. A show succeeds only after a load of the same placement has finished, and it uses
 * that load up. There is one slot for the pending load and one for the ready placement, so a new
 * load replaces both. Rewards and closings come from the placeholder screen, or from Step in
 * instant mode, where no screen is built.
 */
#include "game/services/LocalMediation.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/AdsManager.h"
#include "game/services/AdsScreens.h"

namespace Morvane {

// The match is exact and case-sensitive: "Instant" is unknown, so it logs the warning and gives
// Real.
LocalMediation::Mode LocalMediation::ParseMode(const std::string& name) {
    if (name == "instant") return Mode::Instant;
    if (name == "never") return Mode::Never;
    if (name != "real") engine::Debug::LogWarning("[Ads] unknown ads mode \"" + name + "\"; using real");
    return Mode::Real;
}

void LocalMediation::Log(const std::string& text) const {
    if (_verbose) engine::Debug::Log("[Ads] mediation: " + text);
}

// Only raises a flag, so a listener assigned after this call but before the next Step still hears
// of the start.
void LocalMediation::Initialize() {
    _initPending = true;
    Log("initialising with key " + _sdkKey + " for user " + _userId);
}

// Drops a placement that was already ready and restarts the wait. Never mode also waits LOAD_TIME
// before its failure is reported; only Instant starts at zero.
void LocalMediation::LoadRewarded(const std::string& placement) {
    _loaded.clear();
    _loading = placement;
    _loadLeft = mode == Mode::Instant ? 0.f : LOAD_TIME;
}

// An empty _loaded means that nothing is ready, so an empty name must be refused or it would match
// that state.
bool LocalMediation::IsRewardedReady(const std::string& placement) const {
    return !placement.empty() && _loaded == placement;
}

void LocalMediation::ShowRewarded(const std::string& placement, engine::Transform* screenParent) {
    // Asking for a placement other than the loaded one fails here and leaves the loaded one ready.
    if (!IsRewardedReady(placement)) {
        if (listener.onRewardedDisplayFailed) listener.onRewardedDisplayFailed();
        return;
    }
    // The load is spent before any screen exists, so a broken template also costs it and a new
    // LoadRewarded is needed.
    _loaded.clear();
    if (mode == Mode::Instant) {
        _showingInstant = placement;
        // One frame means that the next Step brings the count to 0 and sends the reward and the
        // closing, after the displayed callback below.
        _instantFrames = 1;
        if (listener.onRewardedDisplayed) listener.onRewardedDisplayed();
        return;
    }
    engine::GameObject* screen = engine::InstantiateTemplate(placeholderTemplate, screenParent);
    AdsPlaceholder* p = screen ? screen->GetComponent<AdsPlaceholder>() : nullptr;
    if (!p) {
        engine::Debug::LogError("[Ads] placeholder template '" + placeholderTemplate + "' has no AdsPlaceholder");
        if (screen) engine::Destroy(screen);
        if (listener.onRewardedDisplayFailed) listener.onRewardedDisplayFailed();
        return;
    }
    _placeholder = p;
    p->Begin(countdown);
    // Both handlers capture this object, so it has to outlive the placeholder screen.
    p->onReward = [this] {
        if (listener.onRewardedReceivedReward) listener.onRewardedReceivedReward();
    };
    p->onClosed = [this] {
        // Cleared before the callback, so a listener that asks for placeholder() finds none.
        _placeholder = nullptr;
        if (listener.onRewardedHidden) listener.onRewardedHidden();
    };
    if (listener.onRewardedDisplayed) listener.onRewardedDisplayed();
}

void LocalMediation::ShowConsentDialog(engine::Transform* screenParent, std::function<void(bool)> onClosed) {
    engine::GameObject* screen = engine::InstantiateTemplate(consentTemplate, screenParent);
    ConsentDialog* dialog = screen ? screen->GetComponent<ConsentDialog>() : nullptr;
    if (!dialog) {
        engine::Debug::LogError("[Ads] consent template '" + consentTemplate + "' has no ConsentDialog");
        if (screen) engine::Destroy(screen);
        // The stored consent stays as it was when the dialog can't be built.
        if (onClosed) onClosed(true);
        return;
    }
    // Accepting and refusing both close without error. The answer is stored first, so the callback
    // can read it from hasUserConsent().
    dialog->onAnswer = [this, onClosed](bool accepted) {
        _hasUserConsent = accepted;
        if (onClosed) onClosed(false);
    };
}

void LocalMediation::ShowDebugger() {
    engine::Debug::Log("[Ads] mediation debugger: mode " +
                       std::string(mode == Mode::Real ? "real" : mode == Mode::Instant ? "instant" : "never") +
                       ", rewarded " + (_loaded.empty() ? "not loaded" : "ready (" + _loaded + ")") + ", consent " +
                       (_hasUserConsent ? "yes" : "no"));
}

// Runs start, instant show and load in that order, so a load requested from an earlier callback
// already advances in the same call.
void LocalMediation::Step(float unscaledDt) {
    if (_initPending) {
        // Lowered before the callback, so calling Initialize again from inside it is kept for the
        // next Step.
        _initPending = false;
        MediationConfiguration config;
        config.consentDialogState = 1; // the local service always offers its consent dialog
        config.countryCode = "FR";
        if (listener.onSdkInitialized) listener.onSdkInitialized(config);
    }
    if (_instantFrames > 0 && --_instantFrames == 0) {
        _showingInstant.clear();
        if (listener.onRewardedReceivedReward) listener.onRewardedReceivedReward();
        if (listener.onRewardedHidden) listener.onRewardedHidden();
    }
    if (_loading.empty()) return;
    // With LOAD_TIME at 0.5 and steps of 0.25, the first leaves 0.25 and the second reaches 0 and
    // completes the load.
    _loadLeft -= unscaledDt;
    if (_loadLeft > 0.f) return;
    // The pending name is taken out before the callbacks, so a listener that calls LoadRewarded
    // from one of them starts a new load that nothing here wipes.
    std::string placement = std::move(_loading);
    _loading.clear();
    if (mode == Mode::Never) {
        if (listener.onRewardedLoadFailed) listener.onRewardedLoadFailed();
        return;
    }
    _loaded = placement;
    if (listener.onRewardedLoaded) listener.onRewardedLoaded();
}

} // namespace Morvane
