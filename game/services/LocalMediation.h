#pragma once
// LocalMediation: the ads mediation service as it behaves on this machine, where no phone
// SDK exists. It fills rewarded placements after a short load ("real"), at once ("instant")
// or never ("never"), and shows them as a full-screen placeholder with a countdown and a
// close button (content/UI/AdsPlaceholder); the reward is earned when the countdown ends.
// Its notifications arrive on the main thread, from the owner's frame steps, like a real
// mediation's callbacks.
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/services/AdsScreens.h"

namespace Morvane {

struct MediationConfiguration;

class LocalMediation {
public:
    enum class Mode { Real, Instant, Never };
    static Mode ParseMode(const std::string& name);

    // Seconds a "real" placement takes to load.
    static constexpr float LOAD_TIME = 0.5f;

    struct Listener {
        std::function<void(const MediationConfiguration&)> onSdkInitialized;
        std::function<void()> onRewardedLoaded, onRewardedLoadFailed, onRewardedDisplayed,
            onRewardedReceivedReward, onRewardedDisplayFailed, onRewardedHidden;
    };

    Mode mode = Mode::Real;
    float countdown = 5.f;
    std::string placeholderTemplate = "UI/AdsPlaceholder";
    std::string consentTemplate = "UI/ConsentDialog";
    Listener listener;

    void SetSdkKey(const std::string& key) { _sdkKey = key; }
    void SetUserId(const std::string& id) { _userId = id; }
    void SetVerboseLogging(bool on) { _verbose = on; }
    void SetHasUserConsent(bool on) { _hasUserConsent = on; }
    void SetIsAgeRestrictedUser(bool on) { _ageRestricted = on; }
    bool hasUserConsent() const { return _hasUserConsent; }

    // Reports its start at the next step.
    void Initialize();
    void LoadRewarded(const std::string& placement);
    bool IsRewardedReady(const std::string& placement) const;
    void ShowRewarded(const std::string& placement, engine::Transform* screenParent);
    // The consent dialog; `onClosed` receives whether it closed with an error.
    void ShowConsentDialog(engine::Transform* screenParent, std::function<void(bool error)> onClosed);
    void ShowDebugger();

    // Advances loads and the instant placement by one frame of real time.
    void Step(float unscaledDt);
    AdsPlaceholder* placeholder() const { return _placeholder.get(); }

private:
    void Log(const std::string& text) const;

    std::string _sdkKey, _userId, _loading, _loaded, _showingInstant;
    float _loadLeft = 0.f;
    bool _initPending = false, _verbose = false, _hasUserConsent = true, _ageRestricted = false;
    int _instantFrames = 0;
    engine::Ref<AdsPlaceholder> _placeholder;
};

} // namespace Morvane
