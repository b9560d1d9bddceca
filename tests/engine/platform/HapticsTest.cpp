/*
 * Checks the haptic presets as data and then the local service that plays them. The service turns
 * a preset into timed pulses: the first goes to the device inside Play, later ones as Tick reaches
 * their start times. Without a device, a preset becomes a log line instead.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/HapticsService.h"

using namespace engine;

namespace {

// Keeps each pulse with its strengths and length, and returns true so that the service takes it as
// played.
struct FakeRumble : RumbleDevice {
    struct Call {
        float low, high;
        int ms;
    };
    std::vector<Call> calls;
    bool Rumble(float low, float high, int ms) override {
        calls.push_back({low, high, ms});
        return true;
    }
    std::string Name() const override { return "fake"; }
};

TEST(HapticPresets, EveryPresetHasANameAndASanePattern) {
    // Walks the presets by number, so a newly added one is covered without a change here. The name
    // must parse back to the same preset.
    for (int i = 0; i < HAPTIC_PRESET_COUNT; ++i) {
        auto preset = HapticPreset(i);
        HapticPreset parsed{};
        ASSERT_TRUE(ParseHapticPreset(HapticPresetName(preset), &parsed));
        EXPECT_EQ(parsed, preset);
        auto pattern = HapticPattern(preset);
        ASSERT_FALSE(pattern.empty()) << HapticPresetName(preset);
        EXPECT_EQ(pattern[0].at, 0.f) << "starts at once";
        for (size_t k = 0; k < pattern.size(); ++k) {
            EXPECT_GT(pattern[k].seconds, 0.f);
            EXPECT_LE(pattern[k].seconds, 0.1f) << "feedback, not a buzz";
            EXPECT_TRUE(pattern[k].low >= 0 && pattern[k].low <= 1 && pattern[k].high >= 0 &&
                        pattern[k].high <= 1);
            // Start times must strictly increase; the first pulse has no predecessor to compare
            // with.
            if (k) {
                EXPECT_GT(pattern[k].at, pattern[k - 1].at);
            }
        }
    }
    HapticPreset p{};
    // Parsing is case-sensitive: only the initial letter differs from a valid name.
    EXPECT_FALSE(ParseHapticPreset("lightImpact", &p));
    // Impacts grow in weight.
    EXPECT_LT(HapticPattern(HapticPreset::LightImpact)[0].low,
              HapticPattern(HapticPreset::MediumImpact)[0].low);
    EXPECT_LT(HapticPattern(HapticPreset::MediumImpact)[0].low,
              HapticPattern(HapticPreset::HeavyImpact)[0].low);
}

TEST(LocalHaptics, PlaysPulsesOnTheDeviceAsTheirTimeComes) {
    FakeRumble device;
    LocalHapticsService h;
    h.SetDevice(&device);
    h.Play(HapticPreset::Failure); // pulses at 0, 0.1 and 0.2 s
    ASSERT_EQ(device.calls.size(), 1u) << "the first pulse starts at once";
    h.Tick(0.05f);
    EXPECT_EQ(device.calls.size(), 1u);
    // Total time is now 0.11 seconds, just past the second pulse at 0.1. The next tick goes to
    // 0.61 and passes the third at 0.2.
    h.Tick(0.06f);
    EXPECT_EQ(device.calls.size(), 2u);
    h.Tick(0.5f);
    ASSERT_EQ(device.calls.size(), 3u);
    EXPECT_EQ(device.calls[2].ms, 80);
    EXPECT_EQ(device.calls[2].low, 1.f);
    h.Tick(1.f);
    EXPECT_EQ(device.calls.size(), 3u) << "finished patterns are dropped";
    // One preset was played, but it sent three pulses; the two counters measure different things.
    EXPECT_EQ(h.playedCount(), 1);
    EXPECT_EQ(h.pulsesSent(), 3);
}

TEST(LocalHaptics, WithoutADeviceEachPresetIsALogLine) {
    Debug::SetPrinting(false);
    Debug::ClearCapture();
    LocalHapticsService h;
    h.Play(HapticPreset::LightImpact);
    h.Play(HapticPreset::Success);
    // Letting time pass must add no lines: logging is per preset, not per pulse.
    h.Tick(1.f);
    ASSERT_EQ(Debug::Lines().size(), 2u);
    EXPECT_EQ(Debug::Lines()[0].text, "[Haptics] LightImpact");
    EXPECT_EQ(Debug::Lines()[1].text, "[Haptics] Success");
    Debug::SetPrinting(true);
}

} // namespace
