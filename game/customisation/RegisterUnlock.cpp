#include "game/customisation/RegisterUnlock.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "game/customisation/ABTest.h"
#include "game/customisation/FeaturesUnlock.h"
#include "game/customisation/LoseSummary.h"
#include "game/customisation/MenuWinUnlock.h"
#include "game/flow/UI_BossProgress.h"

namespace Morvane {

namespace {

using engine::ComponentRegistry;
using engine::Json;

// After the state machine and the catalogues: the track subscribes to the machine at its
// creation and locks catalogue parts, and its start-up sees the catalogue's restored unlocks.
constexpr int TRACK_ORDER = -40;

// The percentage is asked for only while there is a next step. Otherwise it is null, which keeps a
// finished track apart from one at 0 percent.
Json TrackState(FeaturesUnlock& t) {
    return Json{{"unlockLevel", t.GetUnlockLevel()},
                {"curLevel", t.curLevel()},
                {"previous", t.previousStepLevel()},
                {"next", t.nextStepLevel()},
                {"percent", t.HasNextStep() ? Json(t.GetPercent()) : Json()}};
}

void AddTrackMethods() {
    ComponentRegistry::AddMethod<FeaturesUnlock>(
        "GetState", [](FeaturesUnlock& t, const Json&) { return TrackState(t); });
    ComponentRegistry::AddMethod<FeaturesUnlock>("UnlockNow", [](FeaturesUnlock& t, const Json&) {
        t.UnlockNow();
        return TrackState(t);
    });
    ComponentRegistry::AddMethod<FeaturesUnlock>("UnlockCurrent", [](FeaturesUnlock& t, const Json&) {
        t.UnlockCurrent();
        return TrackState(t);
    });
    ComponentRegistry::AddMethod<MenuWinUnlock>("GetFill", [](MenuWinUnlock& m, const Json&) {
        return Json{{"fill", m.Fill()}, {"isSprite", m.isSprite()}, {"doubleLock", m.doubleLock()}};
    });
    ComponentRegistry::AddMethod<LoseSummary>("GetSummary", [](LoseSummary& s, const Json&) {
        return Json{{"kills", s.kills()},
                    {"enemies", s.enemies()},
                    {"tip", s.tipKey()},
                    {"tips", LoseSummary::TipKeys(true)}};
    });
    // Shows one tip (args: its key), so a check can see every tip on the screen.
    ComponentRegistry::AddMethod<LoseSummary>("ShowTip", [](LoseSummary& s, const Json& args) {
        if (!args.is_array() || args.empty() || !args[0].is_string()) return Json(false);
        s.ShowTip(args[0].get<std::string>());
        return Json(true);
    });
    ComponentRegistry::AddMethod<UI_BossProgress>(
        "GetLevel", [](UI_BossProgress& b, const Json&) { return Json(b.GetLevel()); });
}

} // namespace

void RegisterUnlockComponents() {
    ComponentRegistry::Register<FeaturesUnlock>(TRACK_ORDER);
    ComponentRegistry::Register<MenuWinUnlock>();
    ComponentRegistry::Register<LoseSummary>();
    ComponentRegistry::Register<DestroyOnAB>();
    ComponentRegistry::Register<DestroyIfNotAB>();
    ComponentRegistry::Register<UI_BossProgress>();
    AddTrackMethods();
}

} // namespace Morvane
