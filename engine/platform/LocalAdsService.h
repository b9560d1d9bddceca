#pragma once
// LocalAdsService: the ads mediation stand-in. In "real" mode a load takes a moment and a
// shown placement is a full-screen placeholder with a countdown of real (unscaled) time and
// a close button: a rewarded placement earns its reward when the countdown ends, not when
// it is closed early. "instant" fills every load and completes every show (with its reward)
// on the next frame, for tests and the bot; "never" fails every load.
//
// The engine owns no UI, so the placeholder is exposed as state (visible, seconds left,
// CanClose, Close) for the game to draw with its widgets. Hooked into the world as a
// subsystem, it advances once per frame; Tick can also be driven directly.
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/AdsService.h"

namespace engine {

enum class AdsMode { Real, Instant, Never };
// "real", "instant" or "never"; false (and `mode` unchanged) for anything else.
bool ParseAdsMode(const std::string& text, AdsMode* mode);
const char* AdsModeName(AdsMode mode);

struct AdsSettings {
    AdsMode mode = AdsMode::Real;
    float loadSeconds = 1.f;       // real time from a load request to its answer
    float countdownSeconds = 5.f;  // real time a placeholder stays before its reward
    float closeAfterSeconds = 0.f; // the close button appears this long after display
};

// The full-screen placeholder of the placement being shown.
struct AdPlaceholder {
    bool visible = false;
    bool rewarded = false;      // a rewarded placement (else an interstitial)
    bool rewardGranted = false; // the countdown has ended
    std::string placement;
    float secondsLeft = 0.f; // of the countdown
    float secondsShown = 0.f;
};

class LocalAdsService final : public AdsService, public Subsystem {
public:
    explicit LocalAdsService(AdsSettings settings = {});

    void Initialize(const std::string& accountKey, const std::string& userId) override;
    bool IsInitialized() const override { return _initialized; }
    void SetHasUserConsent(bool consent) override { _consent = consent; }
    void SetIsAgeRestrictedUser(bool restricted) override { _ageRestricted = restricted; }
    void SetVerboseLogging(bool on) override { _verbose = on; }

    void LoadRewarded(const std::string& placement) override;
    bool IsRewardedReady(const std::string& placement) const override;
    void ShowRewarded(const std::string& placement) override;
    void LoadInterstitial(const std::string& placement) override;
    bool IsInterstitialReady(const std::string& placement) const override;
    void ShowInterstitial(const std::string& placement) override;
    void ShowMediationDebugger() override;
    bool IsShowing() const override { return _placeholder.visible; }

    const AdPlaceholder& placeholder() const { return _placeholder; }
    bool CanClose() const;
    // The placeholder's close button; ignored while it cannot be closed yet.
    void Close();

    const AdsSettings& settings() const { return _settings; }
    void SetMode(AdsMode mode) { _settings.mode = mode; }
    bool hasUserConsent() const { return _consent; }
    bool isAgeRestrictedUser() const { return _ageRestricted; }
    int debuggerShownCount() const { return _debuggerShown; }

    // Advances loads and the placeholder by `realSeconds`, then reports what happened.
    void Tick(float realSeconds);
    void PreFrame() override;

private:
    enum class Slot { Empty, Loading, Ready };
    struct Placement {
        Slot slot = Slot::Empty;
        float wait = 0.f; // seconds until the load answers
    };
    struct Pending {
        Event<const std::string&>* event;
        std::string placement;
    };
    using Kind = std::map<std::string, Placement>;

    void Load(Kind& kind, const std::string& placement);
    void Show(Kind& kind, const std::string& placement, bool rewarded);
    void AdvanceLoads(Kind& kind, float dt, bool rewarded);
    void AdvancePlaceholder(float dt);
    void Hide();
    void Post(Event<const std::string&>& event, const std::string& placement);
    void Log(const std::string& text) const;

    AdsSettings _settings;
    bool _initialized = false, _initPending = false;
    bool _consent = true, _ageRestricted = false, _verbose = false;
    int _debuggerShown = 0;
    Kind _rewarded, _interstitials;
    AdPlaceholder _placeholder;
    std::vector<Pending> _pending;
};

} // namespace engine
