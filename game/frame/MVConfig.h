#pragma once
// MVConfig: the frame's configuration data asset (content/Config/MVConfig.json): switches
// for sound effects, music and vibration, log categories, A/B settings, advertising
// identifiers, the privacy policy address.
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace Morvane {

// Log categories of the frame's optional lines (bit flags).
enum MVLogCategories : int {
    GUResourceLoad = 1,
    GUSound = 2,
    GUAds = 4,
    GUData = 8,
    GUAnalytics = 16,
};

struct MVConfig {
    int activeLogs = 0;
    bool ABDebugLog = false;
    bool useSound = true;
    bool useMusic = true;
    bool useVibration = true;
    std::string adsMode = "real"; // real | instant | never
    std::string rewardedPlacement = "Rewarded";
    std::string interstitialPlacement = "Interstitial";
    std::string privacyPolicyUrl = "https://dinoforge.example/privacy";
    std::string versionLabel = "0.1.0";
    // A/B settings: the sample names and the share of users in the test group.
    std::vector<std::string> abSamples;
    float abShare = 0.5f;

    void Describe(engine::FieldVisitor& v);
    bool HasLog(int category) const { return (activeLogs & category) != 0; }

    // The configuration in use (loaded by the bootstrap; defaults until then).
    static MVConfig& Current();
    static bool Load(const std::string& path = "Config/MVConfig");
};

} // namespace Morvane
