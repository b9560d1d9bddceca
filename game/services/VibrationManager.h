#pragma once
// VibrationManager: plays the haptics presets. Each request carries a throttle key and a
// minimum interval, so a vibration asked for every frame (a hit, a step) is not replayed
// more often than its caller allows; the configuration switch and the user's setting
// silence it entirely.
#include <map>
#include <string>

#include "engine/platform/HapticsService.h"
#include "game/frame/BaseManager.h"

namespace Morvane {

using HapticPreset = engine::HapticPreset;

class VibrationManager : public BaseManager {
public:
    DINO_COMPONENT(VibrationManager, BaseManager)

    static constexpr float DEFAULT_DELTA = 0.03f;

    void Awake() override;

    void SoftImpact(float delta = DEFAULT_DELTA, const std::string& key = "");
    void LightImpact(float delta = DEFAULT_DELTA, const std::string& key = "");
    void MediumImpact(float delta = DEFAULT_DELTA, const std::string& key = "");
    void HeavyImpact(float delta = DEFAULT_DELTA, const std::string& key = "");
    void RigidImpact(float delta = DEFAULT_DELTA, const std::string& key = "");
    void Failure(float delta = DEFAULT_DELTA, const std::string& key = "");
    void Selection(float delta = DEFAULT_DELTA, const std::string& key = "");
    void Success(float delta = DEFAULT_DELTA, const std::string& key = "");
    void Warning(float delta = DEFAULT_DELTA, const std::string& key = "");
    // Heavy above 0.66, medium above 0.33, light otherwise.
    void SmartImpact(float impact, float delta = DEFAULT_DELTA, const std::string& key = "");

    // What actually reached the haptics device (inspection and tests).
    int playedCount() const { return _playedCount; }
    HapticPreset lastPlayed() const { return _lastPlayed; }

private:
    // Plays `preset` unless switched off or throttled under `name` + "-" + `key`.
    void Request(HapticPreset preset, const char* name, float delta, const std::string& key);
    static bool Enabled();

    std::map<std::string, float> _vibrations; // identity -> earliest game time it may play again
    int _playedCount = 0;
    HapticPreset _lastPlayed = HapticPreset::Selection;
};

} // namespace Morvane
