#include "engine/platform/Services.h"

#include <filesystem>

#include "engine/store/KeyValueStore.h"

namespace engine {

namespace {

// Remembers the enabled flag, so callers read back what they set although events are dropped.
class NullAnalytics final : public AnalyticsService {
public:
    void LogEvent(const std::string&, const nlohmann::json&) override {}
    void SetEnabled(bool on) override { _on = on; }
    bool enabled() const override { return _on; }

private:
    bool _on = true;
};

class NullAttribution final : public AttributionService {
public:
    void Start() override { _started = true; }
    bool IsReady() const override { return _started; }
    void TrackEvent(const std::string&, const nlohmann::json&) override {}

private:
    bool _started = false;
};

struct Current {
    AdsService* ads = nullptr;
    AnalyticsService* analytics = nullptr;
    AttributionService* attribution = nullptr;
    HapticsService* haptics = nullptr;
    TranslationService* translation = nullptr;
    ConnectivityService* connectivity = nullptr;
    ConsentService* consent = nullptr;
};
// A function-local static is built on first use, so the accessors also work during the start-up of
// other static objects.
Current& C() {
    static Current c;
    return c;
}

// T is deduced from both arguments and must agree, hence the casts to the base type at calls whose
// fallback is a derived class.
template <class T> T& Or(T* set, T& fallback) {
    return set ? *set : fallback;
}

} // namespace

AdsService& Services::Ads() {
    static LocalAdsService never(AdsSettings{AdsMode::Never});
    return Or(C().ads, static_cast<AdsService&>(never));
}
AnalyticsService& Services::Analytics() {
    static NullAnalytics none;
    return Or(C().analytics, static_cast<AnalyticsService&>(none));
}
AttributionService& Services::Attribution() {
    static NullAttribution none;
    return Or(C().attribution, static_cast<AttributionService&>(none));
}
HapticsService& Services::Haptics() {
    static LocalHapticsService logOnly;
    return Or(C().haptics, static_cast<HapticsService&>(logOnly));
}
TranslationService& Services::Translation() {
    static TranslationService empty;
    return Or(C().translation, empty);
}
ConnectivityService& Services::Connectivity() {
    static LocalConnectivityService online;
    return Or(C().connectivity, static_cast<ConnectivityService&>(online));
}
ConsentService& Services::Consent() {
    // Declared before the service that keeps a reference to it. Statics are destroyed in reverse
    // order, so the store outlives its user.
    static KeyValueStore memory;
    static ConsentService inMemory(memory);
    return Or(C().consent, inMemory);
}

void Services::SetAds(AdsService* s) {
    C().ads = s;
}
void Services::SetAnalytics(AnalyticsService* s) {
    C().analytics = s;
}
void Services::SetAttribution(AttributionService* s) {
    C().attribution = s;
}
void Services::SetHaptics(HapticsService* s) {
    C().haptics = s;
}
void Services::SetTranslation(TranslationService* s) {
    C().translation = s;
}
void Services::SetConnectivity(ConnectivityService* s) {
    C().connectivity = s;
}
void Services::SetConsent(ConsentService* s) {
    C().consent = s;
}

// An empty folder means the current directory.
static std::string InFolder(const std::string& dir, const char* file) {
    return (std::filesystem::path(dir.empty() ? "." : dir) / file).string();
}

LocalPlatform::LocalPlatform(const PlatformSettings& settings, KeyValueStore& store)
    : _ads(settings.ads), _analytics(InFolder(settings.saveDir, ANALYTICS_FILE)),
      _attribution(InFolder(settings.saveDir, ATTRIBUTION_FILE)), _consent(store) {
    if (!settings.localizationDir.empty()) _translation.LoadFolder(settings.localizationDir);
    if (settings.rumble) {
#ifdef __EMSCRIPTEN__
        _rumble = OpenWebVibration();
#else
        _rumble = OpenSdlRumbleDevice();
#endif
        _haptics.SetDevice(_rumble.get());
    }
    Services::SetAds(&_ads);
    Services::SetAnalytics(&_analytics);
    Services::SetAttribution(&_attribution);
    Services::SetHaptics(&_haptics);
    Services::SetTranslation(&_translation);
    Services::SetConnectivity(&_connectivity);
    Services::SetConsent(&_consent);
}

LocalPlatform::~LocalPlatform() {
    // The world holds plain pointers to the ads and haptics members, so they must be taken out
    // before those members are destroyed.
    Detach();
    // Clears the pointer only if it is still ours. If a second platform or a test has set its own
    // service since, that one stays current.
    if (&Services::Ads() == &_ads) Services::SetAds(nullptr);
    if (&Services::Analytics() == &_analytics) Services::SetAnalytics(nullptr);
    if (&Services::Attribution() == &_attribution) Services::SetAttribution(nullptr);
    if (&Services::Haptics() == &_haptics) Services::SetHaptics(nullptr);
    if (&Services::Translation() == &_translation) Services::SetTranslation(nullptr);
    if (&Services::Connectivity() == &_connectivity) Services::SetConnectivity(nullptr);
    if (&Services::Consent() == &_consent) Services::SetConsent(nullptr);
    // _rumble is declared after _haptics and so is destroyed first. Clearing the pointer keeps
    // haptics from holding a dead device.
    _haptics.SetDevice(nullptr);
}

void LocalPlatform::Attach(World& world) {
    Detach();
    _world = &world;
    world.AddSubsystem(&_ads);
    world.AddSubsystem(&_haptics);
    world.AddSubsystem(&_translation);
}

void LocalPlatform::Detach() {
    if (!_world) return;
    _world->RemoveSubsystem(&_ads);
    _world->RemoveSubsystem(&_haptics);
    _world->RemoveSubsystem(&_translation);
    _world = nullptr;
}

} // namespace engine
