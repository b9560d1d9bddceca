/*
 * Turns a haptic preset into timed motor pulses on a rumble device. Play queues a run of the
 * preset's pattern and Tick sends the pulses that have come due, dropping a run once its last
 * pulse is out. Several runs may overlap, each with its own clock. Without a device, Play logs the
 * preset's name and queues nothing.
 */
#include "engine/platform/HapticsService.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Indexed by the enum's value, so the order must match HapticPreset. ParseHapticPreset reads the
// same table backwards.
const char* const NAMES[HAPTIC_PRESET_COUNT] = {"Selection",   "Success",     "Warning",
                                                "Failure",     "LightImpact", "MediumImpact",
                                                "HeavyImpact", "RigidImpact", "SoftImpact"};

// Light and sharp feedback leans on the high motor, heavy and soft on the low one; the
// notification kinds are short rhythms (success rises, warning repeats, failure stutters).
const HapticPulse SELECTION[] = {{0.f, 0.012f, 0.f, 0.35f}};
// Fields are at, seconds, low, high: the second pulse starts 0.1 s in and lasts 50 ms with the
// high motor at 0.8. Tick walks a pattern front to back, so pulses must be sorted by start time.
const HapticPulse SUCCESS[] = {{0.f, 0.03f, 0.3f, 0.6f}, {0.1f, 0.05f, 0.6f, 0.8f}};
const HapticPulse WARNING[] = {{0.f, 0.05f, 0.6f, 0.5f}, {0.15f, 0.05f, 0.6f, 0.5f}};
const HapticPulse FAILURE[] = {{0.f, 0.04f, 0.7f, 0.6f}, {0.1f, 0.04f, 0.7f, 0.6f}, {0.2f, 0.08f, 1.f, 0.7f}};
const HapticPulse LIGHT[] = {{0.f, 0.02f, 0.2f, 0.5f}};
const HapticPulse MEDIUM[] = {{0.f, 0.035f, 0.5f, 0.6f}};
const HapticPulse HEAVY[] = {{0.f, 0.05f, 1.f, 0.6f}};
const HapticPulse RIGID[] = {{0.f, 0.015f, 0.3f, 1.f}};
const HapticPulse SOFT[] = {{0.f, 0.06f, 0.4f, 0.1f}};
} // namespace

const char* HapticPresetName(HapticPreset preset) {
    int i = int(preset);
    return i >= 0 && i < HAPTIC_PRESET_COUNT ? NAMES[i] : "?";
}

bool ParseHapticPreset(const std::string& name, HapticPreset* preset) {
    for (int i = 0; i < HAPTIC_PRESET_COUNT; ++i)
        if (name == NAMES[i]) {
            *preset = HapticPreset(i);
            return true;
        }
    return false;
}

std::span<const HapticPulse> HapticPattern(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::Selection:
        return SELECTION;
    case HapticPreset::Success:
        return SUCCESS;
    case HapticPreset::Warning:
        return WARNING;
    case HapticPreset::Failure:
        return FAILURE;
    case HapticPreset::LightImpact:
        return LIGHT;
    case HapticPreset::MediumImpact:
        return MEDIUM;
    case HapticPreset::HeavyImpact:
        return HEAVY;
    case HapticPreset::RigidImpact:
        return RIGID;
    case HapticPreset::SoftImpact:
        return SOFT;
    }
    // Reached only by a value outside the enum. The empty pattern makes Tick drop such a run at
    // once.
    return {};
}

void LocalHapticsService::Play(HapticPreset preset) {
    ++_played;
    if (!_device) {
        Debug::Log(std::string("[Haptics] ") + HapticPresetName(preset));
        return;
    }
    _running.push_back({preset, 0.f, 0});
    Tick(0.f); // the first pulse starts now, not next frame
}

void LocalHapticsService::PreFrame() {
    Tick(Time::unscaledDeltaTime());
}

void LocalHapticsService::Tick(float realSeconds) {
    for (Running& r : _running) {
        r.elapsed += realSeconds;
        auto pattern = HapticPattern(r.preset);
        // A loop, since one long frame can pass several start times: after a 0.25 s frame Failure
        // sends its pulses at 0.1 and 0.2 together. The small tolerance absorbs rounding in the
        // summed frame times.
        while (r.next < pattern.size() && pattern[r.next].at <= r.elapsed + 1e-6f) {
            const HapticPulse& p = pattern[r.next++];
            if (_device && _device->Rumble(p.low, p.high, int(std::lround(p.seconds * 1000.f))))
                ++_pulsesSent;
        }
    }
    std::erase_if(_running, [](const Running& r) { return r.next >= HapticPattern(r.preset).size(); });
}

} // namespace engine
