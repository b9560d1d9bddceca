/*
 * Passes haptic presets to the device service through one gate, Request, which applies the
 * switches and the throttle. The named methods differ only in the preset and the name that goes
 * into the throttle identity.
 */
#include "game/services/VibrationManager.h"

#include "engine/core/Time.h"
#include "engine/platform/Services.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "game/services/MVDataManager.h"

namespace Morvane {

void VibrationManager::Awake() {
    BaseManager::Awake();
    if (MVManager* hub = mvManager()) hub->vibrationManager = this;
}

// The configuration switch is tested first; without a hub or data manager the user's setting
// counts as on.
bool VibrationManager::Enabled() {
    if (!MVConfig::Current().Vibration()) return false;
    MVManager* hub = MVManager::instance.get();
    MVDataManager* data = hub ? hub->GetDataManager() : nullptr;
    return !data || data->GetVibration();
}

// name must not be null, as a string is built from it. Presets have separate names, so a light
// impact does not hold back a heavy one under the same key.
void VibrationManager::Request(HapticPreset preset, const char* name, float delta, const std::string& key) {
    if (!Enabled()) return;
    std::string identity = std::string(name) + "-" + key;
    float now = engine::Time::time();
    auto it = _vibrations.find(identity);
    // With delta 0.03, a play at 5.00 blocks the identity until 5.03. A refused request does not
    // extend the wait.
    if (it != _vibrations.end() && now < it->second) return;
    _vibrations[identity] = now + delta;
    ++_playedCount;
    _lastPlayed = preset;
    engine::Services::Haptics().Play(preset);
}

void VibrationManager::SoftImpact(float d, const std::string& k) {
    Request(HapticPreset::SoftImpact, "SoftImpact", d, k);
}
void VibrationManager::LightImpact(float d, const std::string& k) {
    Request(HapticPreset::LightImpact, "LightImpact", d, k);
}
void VibrationManager::MediumImpact(float d, const std::string& k) {
    Request(HapticPreset::MediumImpact, "MediumImpact", d, k);
}
void VibrationManager::HeavyImpact(float d, const std::string& k) {
    Request(HapticPreset::HeavyImpact, "HeavyImpact", d, k);
}
void VibrationManager::RigidImpact(float d, const std::string& k) {
    Request(HapticPreset::RigidImpact, "RigidImpact", d, k);
}
void VibrationManager::Failure(float d, const std::string& k) {
    Request(HapticPreset::Failure, "Failure", d, k);
}
void VibrationManager::Selection(float d, const std::string& k) {
    Request(HapticPreset::Selection, "Selection", d, k);
}
void VibrationManager::Success(float d, const std::string& k) {
    Request(HapticPreset::Success, "Success", d, k);
}
void VibrationManager::Warning(float d, const std::string& k) {
    Request(HapticPreset::Warning, "Warning", d, k);
}

// The bounds are strict: exactly 0.66f gives medium and exactly 0.33f gives light, as do zero and
// negative values.
void VibrationManager::SmartImpact(float impact, float delta, const std::string& key) {
    if (impact > 0.66f)
        HeavyImpact(delta, key);
    else if (impact > 0.33f)
        MediumImpact(delta, key);
    else
        LightImpact(delta, key);
}

} // namespace Morvane
