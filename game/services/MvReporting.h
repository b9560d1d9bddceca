#pragma once
// MvReporting: the frame's one door to the analytics and attribution services, so the
// counters, the hub and the ads manager report the same way (and consent is honoured in
// one place).
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Morvane {

class MvReporting {
public:
    static void AnalyticsEvent(const std::string& name, const nlohmann::json& params);
    static void AnalyticsEvent(const std::string& name);
    static void AttributionEvent(const std::string& name);
    static bool IsAttributionReady();
    // The user's analytics consent: while refused, events are dropped.
    static void SetAnalyticsConsent(bool on);
    // Starts the attribution service (once the ads mediation has started).
    static void StartAttribution();
    // The analytics record of one game: opened at its start, closed at its end.
    static void GameStarted(int level);
    static void GameFinished(int level, bool levelComplete, float score);
    // Opens a web page (the privacy policy) in the platform's browser, where there is one.
    static void OpenUrl(const std::string& url);
};

} // namespace Morvane
