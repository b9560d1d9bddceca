/*
 * Forwards calls from the game cycle to the manager hub, the boss track, the shared PLAYER and the
 * component registry. Partners are looked up again on each call and never cached here, so they may
 * appear or vanish between calls. Notifications to a missing partner are dropped, and only the
 * settings panel logs a warning.
 */
#include "game/flow/Bridges.h"

#include <vector>

#include "engine/assets/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"
#include "game/combat/Player.h"
#include "game/flow/UI_BossProgress.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVManager.h"
#include "game/services/SettingManager.h"
#include "game/spells/Spell.h"

namespace Morvane::bridge {

namespace {
MVManager* Hub() {
    return MVManager::instance.get();
}
} // namespace

void ShowSettingsPanel() {
    if (MVManager* hub = Hub())
        if (SettingManager* panel = hub->GetSettingManager()) {
            panel->Show();
            return;
        }
    engine::Debug::LogWarning("MenuHome: the settings panel is not available");
}

bool IsOnline() {
    return engine::Services::Connectivity().IsOnline();
}

void GameStarted(int level) {
    if (MVManager* hub = Hub()) hub->OnGameStarted(level);
}
void GameFinished(int level, bool won) {
    if (MVManager* hub = Hub()) hub->GameFinish(level, won);
}

void ShowBossProgress(bool show) {
    if (UI_BossProgress* track = UI_BossProgress::Instance()) track->ShowProgress(show);
}

// Goes through the object behind PLAYER and casts it to a component; a failed cast gives null, so
// callers must check the result.
engine::Transform* PlayerTransform() {
    auto* c = dynamic_cast<engine::Component*>(MVBehaviour::PLAYER.GetObject());
    return c ? c->transform() : nullptr;
}

bool PlayerIsGiant() {
    Player* p = MVBehaviour::PLAYER.get();
    return p && p->IsGiant();
}

// Collects every active component first and then filters by type, so the cost grows with the size
// of the scene or subtree. With neither a root nor a current world the result is empty.
std::vector<engine::Component*> ActiveOfType(const char* typeName, engine::GameObject* root) {
    std::vector<engine::Component*> out;
    const engine::ComponentType* type = engine::ComponentRegistry::Find(typeName);
    if (!type) return out; // a scene built without that type (some tests)
    std::vector<engine::Component*> all;
    if (root)
        all = root->GetComponentsInChildren<engine::Component>(false);
    else if (engine::World* w = engine::World::Current())
        all = w->FindObjectsOfType<engine::Component>(false);
    for (engine::Component* c : all)
        if (type->isInstance(c)) out.push_back(c);
    return out;
}

// Takes the first match in search order; with several active matches, callers should not rely on
// which one they get.
engine::Component* FirstActiveOfType(const char* typeName) {
    auto found = ActiveOfType(typeName);
    return found.empty() ? nullptr : found.front();
}

engine::AssetPath SpellSprite(engine::GameObject* spellObject) {
    if (!spellObject) return {};
    Spell* spell = spellObject->GetComponent<Spell>();
    return spell ? spell->sprite : engine::AssetPath{};
}

} // namespace Morvane::bridge
