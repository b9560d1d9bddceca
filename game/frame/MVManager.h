#pragma once
// MVManager: the frame's service hub. It lives for the whole process; the service managers
// (sound, haptics, advertising, settings, the frame's counters) store themselves in it, and
// the game tells it when a game starts and finishes.
#include "engine/core/Event.h"
#include "game/frame/BaseManager.h"

namespace Morvane {

class SoundManager;
class VibrationManager;
class AdsManager;
class SettingManager;
class MVDataManager;

class MVManager : public BaseManager {
public:
    DINO_COMPONENT(MVManager, BaseManager)

    static engine::Ref<MVManager> instance;

    // Service managers, filled by each manager's own creation step.
    engine::Ref<SoundManager> soundManager;
    engine::Ref<VibrationManager> vibrationManager;
    engine::Ref<AdsManager> adsManager;
    engine::Ref<SettingManager> settingManager;
    engine::Ref<MVDataManager> dataManager;

    // Typed views of the service managers (null while a manager is missing).
    SoundManager* GetSoundManager() const;
    VibrationManager* GetVibrationManager() const;
    AdsManager* GetAdsManager() const;
    SettingManager* GetSettingManager() const;
    MVDataManager* GetDataManager() const;

    // The game's hooks: the services listen to these (counters, analytics, ads pacing).
    engine::Event<int> onGameStart;        // level
    engine::Event<int, bool> onGameFinish; // level, won
    void GameStart(int level);
    void GameFinish(int level, bool won);

    // A start while a game is already started, or a finish while none is, is ignored:
    // the callers do not have to pair them exactly.
    void OnGameStarted(int level);
    void OnGameFinished(bool levelComplete, float score);
    bool HasGameStarted() const { return _hasGameStarted; }
    bool IsFirstTimeAppLaunched() const;

    // The launch count that is reported to the attribution service.
    static constexpr int LAUNCH_COUNT_REPORTED = 20;

    // Whether the build is a test build (developer build or run from the tools): debug
    // logging stays on only then.
    static bool IsTestBuild();
    static void SetTestBuild(bool on);

    void Awake() override;
    void Start() override;

private:
    bool _hasGameStarted = false;
    int _gameLevel = 0;
};

// Brings the hub to life before the first scene exists.
class MVBootstrapper {
public:
    static void ExecuteMVManager();
};

} // namespace Morvane
