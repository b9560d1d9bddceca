#include "game/frame/MVManager.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/frame/MVConfig.h"

namespace Morvane {

engine::Ref<MVManager> MVManager::instance;
engine::Ref<MVManager> BaseManager::MVMANAGER;

namespace {
bool g_testBuild = true;
}

bool MVManager::IsTestBuild() { return g_testBuild; }
void MVManager::SetTestBuild(bool on) { g_testBuild = on; }

void MVManager::Awake() {
    BaseManager::Awake();
    if (instance) {
        engine::DestroyImmediate(gameObject());
        return;
    }
    instance = this;
    MVMANAGER = this;
    gameObject()->dontDestroyOnLoad = true;
    if (!IsTestBuild()) {
        MVConfig::Current().activeLogs = 0;
        MVConfig::Current().ABDebugLog = false;
    }
    engine::Debug::Log("[GameUtils] MVManager : Initialize !");
}

void MVManager::GameStart(int level) { onGameStart.Invoke(level); }
void MVManager::GameFinish(int level, bool won) { onGameFinish.Invoke(level, won); }

void MVBootstrapper::ExecuteMVManager() {
    engine::GameObject* hub = engine::InstantiateTemplate("MVManager");
    if (!hub) {
        engine::Debug::LogError("[GameUtils] MVManager template missing: the frame's services are off");
        return;
    }
    hub->dontDestroyOnLoad = true;
}

} // namespace Morvane
