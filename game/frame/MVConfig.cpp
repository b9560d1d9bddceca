#include "game/frame/MVConfig.h"

#include "engine/assets/Resources.h"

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
    v.Field("abSamples", abSamples);
    v.Field("abShare", abShare);
}

MVConfig& MVConfig::Current() {
    static MVConfig config;
    return config;
}

bool MVConfig::Load(const std::string& path) {
    MVConfig loaded;
    if (!engine::Resources::LoadData(path, loaded)) return false;
    Current() = loaded;
    return true;
}

} // namespace Morvane
