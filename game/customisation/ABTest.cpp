/*
 * Settles the installation's test sample and answers queries about it. IsPlayerSample asks
 * GetPlayerSample, which draws and stores a sample if none exists and then reads it back. Both
 * keep their results in one cache for the run. Storage goes through the frame's data manager when
 * there is one and otherwise straight to the preferences.
 */
#include "game/customisation/ABTest.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/store/Prefs.h"
#include "game/frame/MVConfig.h"
#include "game/frame/MVManager.h"
#include "game/services/MVDataManager.h"

namespace Morvane {

namespace {

// The stored key of the frame's settings (empty prefix, version 1).
const std::string STORED_KEY = std::string(MVDataManager::AB_PLAYER_SAMPLE) + "1";

struct RunCache {
    // Optional because an empty sample is a valid result, which must differ from "not read yet".
    std::optional<std::string> sample;
    std::map<std::string, bool> answers;
};

RunCache& Cache() {
    static RunCache cache;
    return cache;
}

// Null while no hub is running; the three helpers below then use the preferences under STORED_KEY.
MVDataManager* FrameSettings() {
    MVManager* hub = MVManager::instance.get();
    return hub ? hub->GetDataManager() : nullptr;
}

bool HasStored() {
    if (MVDataManager* d = FrameSettings()) return d->HasPlayerSample();
    return engine::Prefs::HasKey(STORED_KEY);
}

std::string ReadStored() {
    if (MVDataManager* d = FrameSettings()) return d->GetPlayerSample();
    return engine::Prefs::GetString(STORED_KEY, "");
}

void Store(const std::string& sample) {
    if (MVDataManager* d = FrameSettings())
        d->SetPlayerSample(sample);
    else
        engine::Prefs::SetString(STORED_KEY, sample);
}

} // namespace

// Expects a raw name. A normalised one would get the prefix twice: "3-slow" would become
// "3-3-slow".
std::string ABTest::NormalisedName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    return std::to_string(MVConfig::Current().ABVersion) + "-" + lower;
}

std::vector<std::string> ABTest::Samples() {
    const std::vector<std::string>& configured = MVConfig::Current().ABSamples;
    if (configured.empty()) return {};
    std::vector<std::string> out{NormalisedName(CONTROL)};
    for (const std::string& s : configured)
        out.push_back(NormalisedName(s));
    return out;
}

// With three samples and r = 0.5, the first fails (0.5 < 0.333) and the second matches (0.5 <
// 0.667). An empty list or an r of 1 gives the empty string.
std::string ABTest::Pick(float r, const std::vector<std::string>& samples) {
    float n = float(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        if (r < float(i + 1) / n) return samples[i];
    return "";
}

std::string ABTest::GetPlayerSample() {
    RunCache& cache = Cache();
    if (!cache.sample) {
        if (!HasStored()) Store(Pick(engine::Random::value(), Samples()));
        cache.sample = ReadStored();
        if (MVConfig::Current().ABDebugLog) engine::Debug::Log("[AB] sample '" + *cache.sample + "'");
    }
    const std::string& forced = MVConfig::Current().ABForcedSample;
    // Checked after the cache and on each call, so the forced name does not overwrite the stored
    // sample.
    if (!forced.empty() && MVManager::IsTestBuild()) return NormalisedName(forced);
    return *cache.sample;
}

bool ABTest::IsPlayerSample(const std::string& name) {
    RunCache& cache = Cache();
    auto it = cache.answers.find(name);
    if (it != cache.answers.end()) return it->second;
    bool answer = GetPlayerSample() == NormalisedName(name);
    // Keyed by the name as passed in. The answer then holds until ResetRun, even if the forced
    // sample changes meanwhile.
    cache.answers[name] = answer;
    return answer;
}

void ABTest::ResetRun() {
    // Clears only the memory of this run; the stored sample stays and is read again at the next
    // query.
    Cache() = RunCache{};
}

void DestroyOnAB::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("AB_Sample", AB_Sample);
}

// Deliberately without the base's creation step: the object may be gone before anything
// else looks at it.
void DestroyOnAB::Awake() {
    if (ABTest::IsPlayerSample(AB_Sample)) engine::Destroy(gameObject());
}

void DestroyIfNotAB::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_nameMandatoryAB", _nameMandatoryAB);
}

void DestroyIfNotAB::Awake() {
    MVBehaviour::Awake();
    // An empty sample equals no normalised name, so without a drawn sample this object is removed,
    // while one with DestroyOnAB stays.
    if (!ABTest::IsPlayerSample(_nameMandatoryAB)) engine::Destroy(gameObject());
}

} // namespace Morvane
