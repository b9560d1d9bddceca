/*
 * Runs the hub that connects the game to its services. The bootstrapper instantiates it from a
 * template, Awake claims the shared references, and Start handles consent and launch counting.
 * Game starts and finishes pass through a single started flag, which filters out repeats before
 * reporting, counters and listeners are reached, in that order.
 */
#include "game/frame/MVManager.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/frame/MVConfig.h"
#include "game/services/AdsManager.h"
#include "game/services/MVDataManager.h"
#include "game/services/MvReporting.h"
#include "game/services/SettingManager.h"
#include "game/services/SoundManager.h"
#include "game/services/VibrationManager.h"

namespace Morvane {

engine::Ref<MVManager> MVManager::instance;
engine::Ref<MVManager> BaseManager::MVMANAGER;

namespace {
// Awake reads this once to decide on logging, so a release build has to switch it off before the
// hub is created.
bool g_testBuild = true;
}

bool MVManager::IsTestBuild() {
    return g_testBuild;
}
void MVManager::SetTestBuild(bool on) {
    g_testBuild = on;
}

void MVManager::Awake() {
    BaseManager::Awake();
    // A second hub is destroyed at once and returns before it can overwrite the references to the
    // first.
    if (instance) {
        engine::DestroyImmediate(gameObject());
        return;
    }
    instance = this;
    MVMANAGER = this;
    gameObject()->dontDestroyOnLoad = true;
    if (!IsTestBuild()) {
        // This edits the shared configuration itself, so every later HasLog call returns false
        // until a configuration is loaded again.
        MVConfig::Current().activeLogs = 0;
        MVConfig::Current().ABDebugLog = false;
    }
    engine::Debug::Log("[GameUtils] MVManager : Initialize !");
}

SoundManager* MVManager::GetSoundManager() const {
    return soundManager.get();
}
VibrationManager* MVManager::GetVibrationManager() const {
    return vibrationManager.get();
}
AdsManager* MVManager::GetAdsManager() const {
    return adsManager.get();
}
SettingManager* MVManager::GetSettingManager() const {
    return settingManager.get();
}
MVDataManager* MVManager::GetDataManager() const {
    return dataManager.get();
}

void MVManager::GameStart(int level) {
    OnGameStarted(level);
}
// The level argument is ignored: the finish is reported with the level remembered from the start.
void MVManager::GameFinish(int, bool won) {
    OnGameFinished(won, 0.f);
}

void MVManager::Start() {
    BaseManager::Start();
    MVDataManager* data = GetDataManager();
    if (!data) return;
    MvReporting::SetAnalyticsConsent(data->GetGDPRAnalytics());
    data->IncrementPlayerLaunchCount();
    // The current launch is already counted here. Equality, not a minimum, limits the report to
    // the launch where the count is 20, sent as "20_launches".
    if (data->GetPlayerLaunchCount() != LAUNCH_COUNT_REPORTED) return;
    // The attribution service starts with the ads mediation: wait for it.
    gameObject()->world()->scheduler().StartRoutine(this, [] {
        if (!MvReporting::IsAttributionReady()) return true;
        MvReporting::AttributionEvent(std::to_string(LAUNCH_COUNT_REPORTED) + "_launches");
        return false;
    });
}

void MVManager::OnGameStarted(int level) {
    if (_hasGameStarted) return;
    _hasGameStarted = true;
    _gameLevel = level;
    MvReporting::GameStarted(level);
    if (MVDataManager* data = GetDataManager()) data->IncrementPlayerGameCount();
    onGameStart.Invoke(level);
}

void MVManager::OnGameFinished(bool levelComplete, float score) {
    if (!_hasGameStarted) return;
    // Cleared before the listeners run, so a listener can start the next game from inside
    // onGameFinish.
    _hasGameStarted = false;
    MvReporting::GameFinished(_gameLevel, levelComplete, score);
    if (MVDataManager* data = GetDataManager()) data->IncrementLevelPlayed(levelComplete);
    onGameFinish.Invoke(_gameLevel, levelComplete);
}

bool MVManager::IsFirstTimeAppLaunched() const {
    MVDataManager* data = GetDataManager();
    // The count goes up in Start, so a first launch is recognised only after the hub's Start has
    // run.
    return data && data->GetPlayerLaunchCount() == 1;
}

void MVBootstrapper::ExecuteMVManager() {
    engine::GameObject* hub = engine::InstantiateTemplate("MVManager");
    if (!hub) {
        engine::Debug::LogError("[GameUtils] MVManager template missing: the frame's services are off");
        return;
    }
    hub->dontDestroyOnLoad = true;
}

} // namespace Morvane
