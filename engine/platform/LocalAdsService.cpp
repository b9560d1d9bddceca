/*
 * Simulates ad loading and showing with timers. A placement goes from Empty to Loading to Ready,
 * and showing it empties the slot and fills the one placeholder that both kinds share. Apart from
 * onInitialized, events are not raised where they arise: Post queues them and Tick invokes them
 * after it has advanced the loads and the placeholder. Without regular Ticks no load finishes and
 * no listener hears anything.
 */
#include "engine/platform/LocalAdsService.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

bool ParseAdsMode(const std::string& text, AdsMode* mode) {
    static const std::pair<const char*, AdsMode> names[] = {
        {"real", AdsMode::Real}, {"instant", AdsMode::Instant}, {"never", AdsMode::Never}};
    for (auto& [name, m] : names)
        if (text == name) {
            *mode = m;
            return true;
        }
    return false;
}

const char* AdsModeName(AdsMode mode) {
    switch (mode) {
    case AdsMode::Real:
        return "real";
    case AdsMode::Instant:
        return "instant";
    case AdsMode::Never:
        return "never";
    }
    return "?";
}

LocalAdsService::LocalAdsService(AdsSettings settings) : _settings(settings) {}

void LocalAdsService::Initialize(const std::string&, const std::string&) {
    // Only notes the request. The next Tick sets the flag and raises onInitialized, so a caller
    // can still subscribe after this returns. Once initialized, further calls do nothing.
    if (!_initialized) _initPending = true;
}

void LocalAdsService::LoadRewarded(const std::string& placement) {
    Load(_rewarded, placement);
}
void LocalAdsService::LoadInterstitial(const std::string& placement) {
    Load(_interstitials, placement);
}

bool LocalAdsService::IsRewardedReady(const std::string& placement) const {
    auto it = _rewarded.find(placement);
    return it != _rewarded.end() && it->second.slot == Slot::Ready;
}

bool LocalAdsService::IsInterstitialReady(const std::string& placement) const {
    auto it = _interstitials.find(placement);
    return it != _interstitials.end() && it->second.slot == Slot::Ready;
}

void LocalAdsService::ShowRewarded(const std::string& placement) {
    Show(_rewarded, placement, true);
}
void LocalAdsService::ShowInterstitial(const std::string& placement) {
    Show(_interstitials, placement, false);
}

void LocalAdsService::ShowMediationDebugger() {
    ++_debuggerShown;
    Debug::Log(
        std::string("[Ads] local mediation, mode ") + AdsModeName(_settings.mode) + ", consent " +
        (_consent ? "given" : "refused") + ", rewarded ready: " +
        (std::any_of(_rewarded.begin(), _rewarded.end(), [](auto& p) { return p.second.slot == Slot::Ready; })
             ? "yes"
             : "no"));
}

void LocalAdsService::Load(Kind& kind, const std::string& placement) {
    // Creates an Empty entry the first time a placement is named.
    Placement& p = kind[placement];
    if (p.slot != Slot::Empty) return; // already loading or loaded
    p.slot = Slot::Loading;
    // Never mode also waits the full loadSeconds before it reports the failure.
    p.wait = _settings.mode == AdsMode::Instant ? 0.f : _settings.loadSeconds;
    Log("load " + placement);
}

void LocalAdsService::Show(Kind& kind, const std::string& placement, bool rewarded) {
    auto it = kind.find(placement);
    bool ready = it != kind.end() && it->second.slot == Slot::Ready;
    // The placeholder is shared, so a rewarded ad and an interstitial cannot overlap. A placement
    // refused because another is on screen stays Ready and can be shown later.
    if (!ready || _placeholder.visible) {
        Log("cannot show " + placement + (ready ? ": another placement is on screen" : ": not loaded"));
        Post(rewarded ? onRewardedDisplayFailed : onInterstitialDisplayFailed, placement);
        return;
    }
    it->second.slot = Slot::Empty; // each load is shown once
    // Starts from a fresh placeholder so that secondsShown and rewardGranted do not carry over
    // from the previous ad.
    _placeholder = AdPlaceholder{};
    _placeholder.visible = true;
    _placeholder.rewarded = rewarded;
    _placeholder.placement = placement;
    _placeholder.secondsLeft = _settings.mode == AdsMode::Instant ? 0.f : _settings.countdownSeconds;
    Log("show " + placement);
    Post(rewarded ? onRewardedDisplayed : onInterstitialDisplayed, placement);
}

bool LocalAdsService::CanClose() const {
    // With closeAfterSeconds at 0 this is true as soon as the placeholder is visible. With 2 it
    // turns true once Ticks totalling 2 s have passed.
    return _placeholder.visible && _placeholder.secondsShown >= _settings.closeAfterSeconds;
}

void LocalAdsService::Close() {
    if (!CanClose()) return;
    // With a 5 s countdown, closing after 3 s leaves rewardGranted false, so listeners get the
    // hidden event without a reward event.
    Log(_placeholder.rewarded && !_placeholder.rewardGranted ? "closed before the reward" : "closed");
    Hide();
}

void LocalAdsService::Hide() {
    // Copied first because the reset clears the kind and placement that the hidden event needs.
    AdPlaceholder was = _placeholder;
    _placeholder = AdPlaceholder{};
    Post(was.rewarded ? onRewardedHidden : onInterstitialHidden, was.placement);
}

void LocalAdsService::PreFrame() {
    Tick(Time::unscaledDeltaTime());
}

void LocalAdsService::Tick(float realSeconds) {
    if (_initPending) {
        _initPending = false;
        _initialized = true;
        // Raised directly, ahead of the events queued for this Tick.
        onInitialized.Invoke(AdsConfiguration{});
    }
    // Loads and placeholder advance before delivery, so what they post goes out in this same Tick.
    AdvanceLoads(_rewarded, realSeconds, true);
    AdvanceLoads(_interstitials, realSeconds, false);
    AdvancePlaceholder(realSeconds);
    // Listeners may load or show again; what they cause is reported next frame.
    std::vector<Pending> due;
    // Swapping empties the queue before any listener runs. A listener that calls Show or Close
    // then posts into the new queue and does not grow the vector being looped over.
    due.swap(_pending);
    for (Pending& p : due)
        p.event->Invoke(p.placement);
}

void LocalAdsService::AdvanceLoads(Kind& kind, float dt, bool rewarded) {
    for (auto& [placement, p] : kind) {
        if (p.slot != Slot::Loading) continue;
        p.wait -= dt;
        // The mode is read on each Tick, so switching to Instant also ends a load that is still
        // waiting.
        if (p.wait > 0.f && _settings.mode != AdsMode::Instant) continue;
        if (_settings.mode == AdsMode::Never) {
            // Back to Empty, so that the placement can be requested again after a failure.
            p.slot = Slot::Empty;
            Post(rewarded ? onRewardedLoadFailed : onInterstitialLoadFailed, placement);
        } else {
            p.slot = Slot::Ready;
            Post(rewarded ? onRewardedLoaded : onInterstitialLoaded, placement);
        }
    }
}

void LocalAdsService::AdvancePlaceholder(float dt) {
    if (!_placeholder.visible) return;
    _placeholder.secondsLeft = std::max(0.f, _placeholder.secondsLeft - dt);
    _placeholder.secondsShown += dt;
    // rewardGranted keeps the reward to one per showing, since secondsLeft stays at 0 while the
    // placeholder remains open.
    if (_placeholder.rewarded && !_placeholder.rewardGranted && _placeholder.secondsLeft <= 0.f) {
        _placeholder.rewardGranted = true;
        Log("reward granted for " + _placeholder.placement);
        Post(onRewardedReceivedReward, _placeholder.placement);
    }
    // Runs after the reward check, so an instant rewarded ad posts its reward before its hidden
    // event.
    if (_settings.mode == AdsMode::Instant) Hide();
}

void LocalAdsService::Post(Event<const std::string&>& event, const std::string& placement) {
    // Stores the event's address, not a copy, so listeners added before delivery are called too.
    _pending.push_back({&event, placement});
}

void LocalAdsService::Log(const std::string& text) const {
    if (_verbose) Debug::Log("[Ads] " + text);
}

} // namespace engine
