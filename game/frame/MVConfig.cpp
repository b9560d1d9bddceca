/*
 * Reads the configuration asset into one process-wide record. Load passes a temporary record to
 * the resource loader, and Describe names the fields to be filled. Callers reach the result
 * through Current, which holds the member defaults until a load succeeds.
 */
#include "game/frame/MVConfig.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace Morvane {

void MVConfig::Describe(engine::FieldVisitor& v) {
    v.Field("activeLogs", activeLogs);
    v.Field("ABDebugLog", ABDebugLog);
    v.Field("useSound", useSound);
    v.Field("useMusic", useMusic);
    v.Field("useVibration", useVibration);
    v.Field("adsMode", adsMode);
    v.Field("rewardedPlacement", rewardedPlacement);
    v.Field("interstitialPlacement", interstitialPlacement);
    v.Field("bannerPlacement", bannerPlacement);
    v.Field("rewardedPlacementIOS", rewardedPlacementIOS);
    v.Field("interstitialPlacementIOS", interstitialPlacementIOS);
    v.Field("bannerPlacementIOS", bannerPlacementIOS);
    v.Field("sdkKey", sdkKey);
    v.Field("privacyPolicyUrl", privacyPolicyUrl);
    v.Field("versionLabel", versionLabel);
    DescribeVersion(v);
    v.Field("ABSamples", ABSamples);
    v.Field("ABForcedSample", ABForcedSample);
}

// The version is unsigned; the field registry reads whole numbers as int.
void MVConfig::DescribeVersion(engine::FieldVisitor& v) {
    int version = int(ABVersion);
    v.Field("ABVersion", version);
    // Caught before the conversion below, where -1 would become 4294967295 with a 32-bit unsigned.
    if (version < 0) {
        engine::Debug::LogError("MVConfig: ABVersion " + std::to_string(version) + " is below 0; 0 is used");
        version = 0;
    }
    ABVersion = unsigned(version);
}

MVConfig& MVConfig::Current() {
    static MVConfig config;
    return config;
}

bool MVConfig::Load(const std::string& path) {
    MVConfig loaded;
    if (!engine::Resources::LoadData(path, loaded)) return false;
    // The whole record is replaced, so a failed load changes nothing, while a successful one also
    // overwrites log switches that MVManager::Awake cleared earlier.
    Current() = loaded;
    return true;
}

} // namespace Morvane
