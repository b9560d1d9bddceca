#pragma once
// Haptics: named preset patterns (the phone platforms' standard feedback kinds). The local
// service plays them on a rumble device (a game controller through SDL, or the browser's
// vibration) when there is one,
// and otherwise writes a debug line per preset, so headless runs show what would be felt.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {

enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact
};
inline constexpr int HAPTIC_PRESET_COUNT = 9;
const char* HapticPresetName(HapticPreset preset);
bool ParseHapticPreset(const std::string& name, HapticPreset* preset);

// One motor pulse: when it starts (seconds after the preset starts), how long it lasts, and
// the strength (0..1) of the low-frequency (heavy) and high-frequency (sharp) motors.
struct HapticPulse {
    float at, seconds, low, high;
};
std::span<const HapticPulse> HapticPattern(HapticPreset preset);

class HapticsService {
public:
    virtual ~HapticsService() = default;
    virtual void Play(HapticPreset preset) = 0;
};

// Something that can rumble; false when the device refused.
class RumbleDevice {
public:
    virtual ~RumbleDevice() = default;
    virtual bool Rumble(float low, float high, int milliseconds) = 0;
    virtual std::string Name() const = 0;
};

// The first game controller (or joystick) that has rumble, through SDL; null when none.
std::unique_ptr<RumbleDevice> OpenSdlRumbleDevice();
#ifdef __EMSCRIPTEN__
// The browser's vibration; null where the browser has none.
std::unique_ptr<RumbleDevice> OpenWebVibration();
#endif

class LocalHapticsService final : public HapticsService, public Subsystem {
public:
    // Not owned; null plays nothing and logs instead.
    void SetDevice(RumbleDevice* device) { _device = device; }
    void Play(HapticPreset preset) override;
    // Starts the pulses that are due; a preset's later pulses wait for later frames.
    void Tick(float realSeconds);
    void PreFrame() override;

    int playedCount() const { return _played; }
    int pulsesSent() const { return _pulsesSent; }

private:
    struct Running {
        HapticPreset preset;
        float elapsed;
        size_t next;
    };
    RumbleDevice* _device = nullptr;
    std::vector<Running> _running;
    int _played = 0, _pulsesSent = 0;
};

} // namespace engine
