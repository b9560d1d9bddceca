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
    std::string bannerPlacement = "Banner";
    // The same placements on the other phone platform (desktop builds use the ones above).
    std::string rewardedPlacementIOS = "RewardedIOS";
    std::string interstitialPlacementIOS = "InterstitialIOS";
    std::string bannerPlacementIOS = "BannerIOS";
    // The mediation service's account key.
    std::string sdkKey = "dinoforge-local";
    std::string privacyPolicyUrl = "https://dinoforge.example/privacy";
    std::string versionLabel = "0.1.0";
    // A/B test: the version that prefixes every sample name ("3-slow"), the names of the
    // samples beside "control" (each sample, control included, takes an equal share of the
    // users), and a sample a test build uses instead of the stored one.
    unsigned ABVersion = 0;
    std::vector<std::string> ABSamples;
    std::string ABForcedSample;

    // The frame's own version, shown beside the game's on the settings panel.
    static constexpr const char* VERSION = "1.43.1";

    // The switches under the names the frame's services read them by.
    bool SoundEffect() const { return useSound; }
    bool SoundMusic() const { return useMusic; }
    bool Vibration() const { return useVibration; }
    // The rewarded placement identifier of the platform the game runs on.
    const std::string& RewardedId() const { return rewardedPlacement; }
    bool HasAnyPlacement() const {
        return !rewardedPlacement.empty() || !interstitialPlacement.empty() || !bannerPlacement.empty();
    }

    void Describe(engine::FieldVisitor& v);
    bool HasLog(int category) const { return (activeLogs & category) != 0; }

    // The configuration in use (loaded by the bootstrap; defaults until then).
    static MVConfig& Current();
    static bool Load(const std::string& path = "Config/MVConfig");

private:
    void DescribeVersion(engine::FieldVisitor& v);
};

} // namespace Morvane
