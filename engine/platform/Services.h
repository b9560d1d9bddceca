#pragma once
// The phone services the game talks to, reachable without a pointer (like Prefs). Each
// accessor returns the service set by the platform, or a harmless stand-in before that:
// ads that never fill, analytics and attribution that drop events, haptics that log,
// translation that answers keys, always online, consent kept in memory.
//
// LocalPlatform builds the local stand-ins from settings, sets them as current and hooks the
// ones that need a frame (ads, haptics) into the world.
#include <memory>
#include <string>

#include "engine/platform/AdsService.h"
#include "engine/platform/ConnectivityService.h"
#include "engine/platform/ConsentService.h"
#include "engine/platform/HapticsService.h"
#include "engine/platform/LocalAdsService.h"
#include "engine/platform/Reporting.h"
#include "engine/platform/TranslationService.h"

namespace engine {

class KeyValueStore;

class Services {
public:
    static AdsService& Ads();
    static AnalyticsService& Analytics();
    static AttributionService& Attribution();
    static HapticsService& Haptics();
    static TranslationService& Translation();
    static ConnectivityService& Connectivity();
    static ConsentService& Consent();

    // Not owned; null restores the stand-in.
    static void SetAds(AdsService* s);
    static void SetAnalytics(AnalyticsService* s);
    static void SetAttribution(AttributionService* s);
    static void SetHaptics(HapticsService* s);
    static void SetTranslation(TranslationService* s);
    static void SetConnectivity(ConnectivityService* s);
    static void SetConsent(ConsentService* s);
};

struct PlatformSettings {
    std::string saveDir;         // analytics.jsonl and attribution.jsonl go here
    std::string localizationDir; // the language files; empty = none
    AdsSettings ads;
    bool rumble = false; // look for an SDL game controller with rumble
};

class LocalPlatform {
public:
    static constexpr const char* ANALYTICS_FILE = "analytics.jsonl";
    static constexpr const char* ATTRIBUTION_FILE = "attribution.jsonl";

    // `store` keeps the consent answers; it must outlive this object.
    LocalPlatform(const PlatformSettings& settings, KeyValueStore& store);
    // Restores the stand-ins and leaves the world it was attached to.
    ~LocalPlatform();
    LocalPlatform(const LocalPlatform&) = delete;
    LocalPlatform& operator=(const LocalPlatform&) = delete;

    // Hooks ads and haptics into `world`'s frame (they count real time). Detach (or destroy
    // this) before the world goes.
    void Attach(World& world);
    void Detach();

    LocalAdsService& ads() { return _ads; }
    FileAnalyticsService& analytics() { return _analytics; }
    FileAttributionService& attribution() { return _attribution; }
    LocalHapticsService& haptics() { return _haptics; }
    TranslationService& translation() { return _translation; }
    LocalConnectivityService& connectivity() { return _connectivity; }
    ConsentService& consent() { return _consent; }

private:
    LocalAdsService _ads;
    FileAnalyticsService _analytics;
    FileAttributionService _attribution;
    LocalHapticsService _haptics;
    TranslationService _translation;
    LocalConnectivityService _connectivity;
    ConsentService _consent;
    std::unique_ptr<RumbleDevice> _rumble;
    World* _world = nullptr;
};

} // namespace engine
