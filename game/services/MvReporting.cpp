#include "game/services/MvReporting.h"

#include "engine/core/Log.h"

namespace Morvane {

void MvReporting::AnalyticsEvent(const std::string& name, const nlohmann::json&) {
    engine::Debug::Log("[Analytics] " + name);
}
void MvReporting::AttributionEvent(const std::string& name) { engine::Debug::Log("[Attribution] " + name); }
bool MvReporting::IsAttributionReady() { return true; }
void MvReporting::StartAttribution() {}
void MvReporting::OpenUrl(const std::string& url) { engine::Debug::Log("[GameUtils] open " + url); }
void MvReporting::GameStarted(int) {}
void MvReporting::GameFinished(int, bool, float) {}

} // namespace Morvane
