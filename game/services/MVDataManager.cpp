#include "game/services/MVDataManager.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>

#include "engine/core/Screen.h"
#include "engine/store/Prefs.h"
#include "game/feel/Feel.h"
#include "game/frame/MVManager.h"
#include "game/services/MvReporting.h"

namespace Morvane {

void MVDataManager::Awake() {
    ADataManager::Awake();
    if (MVManager* hub = MVManager::instance.get()) hub->dataManager = this;
    if (!HasKey(TIMESTAMP)) SetInt(TIMESTAMP, GetTimestamp());
    engine::Screen::SetHighQuality(GetHighQuality());
}

void MVDataManager::SetHighQuality(bool enable) {
    SetInt(HIGH_QUALITY, enable ? 1 : 0);
    engine::Screen::SetHighQuality(enable);
}

bool MVDataManager::GetShake() const {
    return engine::Prefs::GetInt(Feel::SHAKE_KEY, 1) == 1;
}

void MVDataManager::SetShake(bool enable) {
    engine::Prefs::SetInt(Feel::SHAKE_KEY, enable ? 1 : 0);
}

int MVDataManager::GetTimestamp() {
    using namespace std::chrono;
    return int(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

int MVDataManager::GetDiffTimestamp() const {
    if (!HasKey(TIMESTAMP)) return GetTimestamp();
    int64_t diff = int64_t(GetTimestamp()) - int64_t(GetInt(TIMESTAMP, 0));
    return int(std::clamp<int64_t>(diff, INT_MIN, INT_MAX));
}

// Only an exact match reports: a played count of 5 sends "5_level_played" for attribution and
// "mv_5_level_played" for analytics, while 6 sends nothing.
void MVDataManager::CheckMilestone(int value, const std::vector<int>& milestones, const std::string& suffix) {
    if (std::find(milestones.begin(), milestones.end(), value) == milestones.end()) return;
    std::string name = std::to_string(value) + suffix;
    MvReporting::AttributionEvent(name);
    MvReporting::AnalyticsEvent("mv_" + name);
}

void MVDataManager::Increment(const char* key, const std::vector<int>& milestones,
                              const std::string& suffix) {
    int value = SaturatingAdd(GetInt(key, 0), 1);
    SetInt(key, value);
    CheckMilestone(value, milestones, suffix);
}

// A lost game raises only the played counter; the finished event is sent for wins and losses
// alike.
void MVDataManager::IncrementLevelPlayed(bool win) {
    Increment(LEVEL_PLAYED, _levelPlayedMilestones, "_level_played");
    if (win) Increment(LEVEL_WON, _levelsReachedMilestones, "_level_reached");
    MvReporting::AnalyticsEvent("mv_level_finished");
}

void MVDataManager::IncrementInterstitialsNb() {
    Increment(INTERSTITIALS_NB, _interstitialsWatchedMilestones, "_interstitials_watched");
}

void MVDataManager::IncrementRewardedsNb() {
    Increment(REWARDEDS_NB, _rewardedsWatchedMilestones, "_rewardeds_watched");
}

} // namespace Morvane
