#include "game/services/RegisterServices.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "game/services/AdsManager.h"
#include "game/services/AdsScreens.h"
#include "game/services/GameMusic.h"
#include "game/services/MVDataManager.h"
#include "game/services/MvTranslatedText.h"
#include "game/services/SaveNotice.h"
#include "game/services/SettingManager.h"
#include "game/services/SoundManager.h"
#include "game/services/VibrationManager.h"

namespace Morvane {

namespace {
using engine::ComponentRegistry;
using engine::Json;

// The names given here are the ones callers use, so renaming a C++ method doesn't require changing
// them, while changing a string breaks its callers.
void RegisterSoundMethods() {
    ComponentRegistry::AddMethod<SoundManager>("PlayEffect", [](SoundManager& s, const Json& a) {
        // Arguments go by position: two strings at 0 and 2, two numbers at 1 and 3, with 1 and
        // 0.03 as the numbers' fallbacks.
        s.PlayEffect(engine::ArgString(a, 0), engine::ArgFloat(a, 1, 1.f), engine::ArgString(a, 2),
                     engine::ArgFloat(a, 3, 0.03f));
        return Json();
    });
    ComponentRegistry::AddMethod<SoundManager>("PlayMusic", [](SoundManager& s, const Json& a) {
        s.PlayMusic(engine::ArgString(a, 0), engine::ArgFloat(a, 1, 1.f));
        return Json();
    });
    ComponentRegistry::AddMethod<SoundManager>("StopMusic", [](SoundManager& s, const Json&) {
        s.StopMusic();
        return Json();
    });
    ComponentRegistry::AddMethod<SoundManager>(
        "PlayingMusic", [](SoundManager& s, const Json&) { return Json(s.PlayingMusic()); });
    ComponentRegistry::AddMethod<SoundManager>("CheckStartStopMusic", [](SoundManager& s, const Json&) {
        s.CheckStartStopMusic();
        return Json();
    });
    ComponentRegistry::AddMethod<SoundManager>(
        "EffectCount", [](SoundManager& s, const Json&) { return Json(s.EffectCount()); });
}

void RegisterAdsMethods() {
    ComponentRegistry::AddMethod<AdsManager>(
        "IsRewardBasedVideo", [](AdsManager& m, const Json&) { return Json(m.IsRewardBasedVideo()); });
    ComponentRegistry::AddMethod<AdsManager>(
        "IsInterstitialOrRewardedVisible",
        [](AdsManager& m, const Json&) { return Json(m.IsInterstitialOrRewardedVisible()); });
    // The follow-up's answer lands in the log, where a driver script reads it.
    ComponentRegistry::AddMethod<AdsManager>("ShowRewarded", [](AdsManager& m, const Json&) {
        // The value returned to the caller is the direct result of ShowRewarded; the follow-up's
        // bool is separate and reaches only the log.
        return Json(m.ShowRewarded([](bool rewarded) {
            engine::Debug::Log(std::string("[Ads] rewarded follow-up: ") + (rewarded ? "true" : "false"));
        }));
    });
    ComponentRegistry::AddMethod<AdsManager>("DisplayGDPR", [](AdsManager& m, const Json&) {
        m.DisplayGDPR();
        return Json();
    });
    // Bound to the placeholder screen itself, not to AdsManager, so it needs a live AdsPlaceholder
    // to act on.
    ComponentRegistry::AddMethod<AdsPlaceholder>("Close", [](AdsPlaceholder& p, const Json&) {
        p.Close();
        return Json();
    });
}

// The settings are exposed for reading only; a change has to come from the buttons of the settings
// panel.
void RegisterSettingsMethods() {
    ComponentRegistry::AddMethod<SettingManager>("Show", [](SettingManager& s, const Json&) {
        s.Show();
        return Json();
    });
    ComponentRegistry::AddMethod<MVDataManager>(
        "GetSoundEffect", [](MVDataManager& d, const Json&) { return Json(d.GetSoundEffect()); });
    ComponentRegistry::AddMethod<MVDataManager>(
        "GetSoundMusic", [](MVDataManager& d, const Json&) { return Json(d.GetSoundMusic()); });
    ComponentRegistry::AddMethod<MVDataManager>(
        "GetVibration", [](MVDataManager& d, const Json&) { return Json(d.GetVibration()); });
}
} // namespace

void RegisterServicesComponents() {
    // The counters store must be in the hub before the other managers read the settings.
    ComponentRegistry::Register<MVDataManager>(-900);
    ComponentRegistry::Register<SoundResourcesManager>(-800);
    ComponentRegistry::Register<SoundManager>(-700);
    ComponentRegistry::Register<SoundElement>();
    ComponentRegistry::Register<GameMusic>();
    ComponentRegistry::Register<VibrationManager>(-700);
    ComponentRegistry::Register<AdsManager>(-700);
    ComponentRegistry::Register<SettingManager>(-600);
    ComponentRegistry::Register<AdsPlaceholder>();
    ComponentRegistry::Register<ConsentDialog>();
    ComponentRegistry::Register<SaveNotice>();
    ComponentRegistry::Register<NoticeSlot>();
    ComponentRegistry::Register<MvTranslatedText>();
    RegisterSoundMethods();
    RegisterAdsMethods();
    RegisterSettingsMethods();
}

} // namespace Morvane
