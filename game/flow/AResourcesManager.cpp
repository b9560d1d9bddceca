/*
 * Turns release requests into one event per update, shared by all managers through a
 * function-local static.
 */
#include "game/flow/AResourcesManager.h"

#include "engine/core/Log.h"
#include "game/frame/MVConfig.h"

namespace Morvane {

void AResourcesManager::Describe(engine::FieldVisitor& v) {
    v.Field("_needUnload", _needUnload);
}

engine::Event<>& AResourcesManager::OnReleaseUnused() {
    static engine::Event<> event;
    return event;
}

void AResourcesManager::DebugLog(const std::string& message) {
    if (MVConfig::Current().HasLog(GUResourceLoad))
        engine::Debug::Log("[GameUtils - Ressource Loader] " + message);
}

void AResourcesManager::Update() {
    MVBehaviour::Update();
    if (!_needUnload) return;
    // Cleared before the event, so a request made by a listener is kept for the next update.
    _needUnload = false;
    OnReleaseUnused().Invoke();
}

} // namespace Morvane
