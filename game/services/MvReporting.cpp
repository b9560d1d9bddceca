#include "game/services/MvReporting.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/platform/UrlOpener.h"

namespace Morvane {

void MvReporting::AnalyticsEvent(const std::string& name, const nlohmann::json& params) {
    engine::Services::Analytics().LogEvent(name, params);
}

void MvReporting::AnalyticsEvent(const std::string& name) {
    engine::Services::Analytics().LogEvent(name);
}

void MvReporting::AttributionEvent(const std::string& name) {
    engine::Services::Attribution().TrackEvent(name);
}

bool MvReporting::IsAttributionReady() {
    return engine::Services::Attribution().IsReady();
}

void MvReporting::StartAttribution() {
    // The readiness check makes repeated calls harmless once the service reports ready.
    if (!engine::Services::Attribution().IsReady()) engine::Services::Attribution().Start();
}

void MvReporting::SetAnalyticsConsent(bool on) {
    engine::Services::Analytics().SetEnabled(on);
}

void MvReporting::GameStarted(int level) {
    // The nested braces build a JSON object, so level 3 is sent as {"level": 3}.
    AnalyticsEvent("mv_game_started", {{"level", level}});
}

void MvReporting::GameFinished(int level, bool levelComplete, float score) {
    // A lost game is recorded too, with levelComplete false.
    AnalyticsEvent("mv_game_finished",
                   {{"level", level}, {"levelComplete", levelComplete}, {"score", score}});
}

void MvReporting::OpenUrl(const std::string& url) {
    // Named in the log either way, where the driver can see it.
    engine::Debug::Log("[GameUtils] open url " + url);
    engine::OpenUrl(url);
}

} // namespace Morvane
