// Haptics presets: throttled per identity, silenced by the switch and the setting.
#include "ServicesFixture.h"

#include "engine/store/Prefs.h"
#include "game/feel/Feel.h"
#include "game/frame/MVConfig.h"
#include "game/services/VibrationManager.h"

namespace Morvane::testing {

using VibrationTest = ServicesFixture;

// Requests go to the hub's VibrationManager and are judged by its played count and last preset. A
// repeat of the same preset and key inside the interval is dropped, while another key or another
// preset still plays. Each test builds the hub first, since the manager comes from it.
TEST_F(VibrationTest, SameFrameRequestsVibrateOncePerIdentity) {
    MakeHub();
    VibrationManager* vib = hub->GetVibrationManager();
    ASSERT_NE(vib, nullptr);
    vib->LightImpact(0.03f, "");
    vib->LightImpact(0.03f, "");
    EXPECT_EQ(vib->playedCount(), 1);
    vib->LightImpact(0.03f, "other"); // another key
    vib->HeavyImpact(0.03f, "");      // another preset
    EXPECT_EQ(vib->playedCount(), 3);
    Step(0.05f);
    vib->LightImpact(0.03f, "");
    EXPECT_EQ(vib->playedCount(), 4);
    EXPECT_EQ(platform->haptics().playedCount(), 4);
}

TEST_F(VibrationTest, SmartImpactPicksThePresetByStrength) {
    MakeHub();
    VibrationManager* vib = hub->GetVibrationManager();
    // 0.67 and 0.66 sit on either side of the border between heavy and medium.
    struct Case {
        float impact;
        HapticPreset preset;
    } cases[] = {{0.9f, HapticPreset::HeavyImpact},   {0.67f, HapticPreset::HeavyImpact},
                 {0.66f, HapticPreset::MediumImpact}, {0.5f, HapticPreset::MediumImpact},
                 {0.33f, HapticPreset::LightImpact},  {0.f, HapticPreset::LightImpact}};
    // A fresh key per case keeps the 0.03 s throttle from swallowing the next request, as no time
    // is stepped between them.
    int key = 0;
    for (const Case& c : cases) {
        vib->SmartImpact(c.impact, 0.03f, std::to_string(key++));
        EXPECT_EQ(vib->lastPlayed(), c.preset) << c.impact;
    }
    EXPECT_EQ(vib->playedCount(), 6);
}

TEST_F(VibrationTest, SwitchOrSettingOffPlaysNothing) {
    MakeHub();
    VibrationManager* vib = hub->GetVibrationManager();
    MVConfig::Current().useVibration = false;
    vib->Success(0.f, "a");
    MVConfig::Current().useVibration = true;
    engine::Prefs::SetInt("VIBRATION1", 0);
    // With the switch back on, the setting alone silences this request. Neither silent request may
    // raise the count.
    vib->Success(0.f, "a");
    EXPECT_EQ(vib->playedCount(), 0);
    engine::Prefs::SetInt("VIBRATION1", 1);
    vib->Success(0.f, "a");
    EXPECT_EQ(vib->playedCount(), 1);
}

// The feedback layer's blows reach the hand: a hit the player takes, a kill, a boss's fall;
// a blow dealt to the computer's side does not.
TEST_F(VibrationTest, TheBlowsAPlayerFeelsVibrate) {
    MakeHub();
    VibrationManager* vib = hub->GetVibrationManager();
    engine::GameObject* layer = world->CreateGameObject("Feel");
    layer->AddComponent<Feel>();
    Step();
    struct Case {
        const char* cue;
        FeelSide side;
        bool felt;
        HapticPreset preset;
    } cases[] = {{"hit", FeelSide::Enemy, false, HapticPreset::LightImpact},
                 {"hit", FeelSide::Own, true, HapticPreset::LightImpact},
                 {"heavy hit", FeelSide::Own, true, HapticPreset::HeavyImpact},
                 {"death", FeelSide::Enemy, true, HapticPreset::MediumImpact},
                 {"boss death", FeelSide::Enemy, true, HapticPreset::HeavyImpact}};
    for (const Case& c : cases) {
        const int before = vib->playedCount();
        Feel::Ask(c.cue, {engine::Vec3(0), 50, c.side});
        EXPECT_EQ(vib->playedCount() - before, c.felt ? 1 : 0) << c.cue;
        if (c.felt) {
            EXPECT_EQ(vib->lastPlayed(), c.preset) << c.cue;
        }
        Step(1.f); // past every throttle
    }
    Feel::SetEnabled(false);
    const int before = vib->playedCount();
    Feel::Ask("death", {});
    EXPECT_EQ(vib->playedCount(), before) << "a switched-off layer plays nothing";
    Feel::SetEnabled(true);
}

} // namespace Morvane::testing
