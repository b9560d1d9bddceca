/*
 * Every call looks up its partner at the moment of use through the shared references in
 * MVBehaviour and keeps nothing between calls, so a replaced game, level or camera is picked up
 * without any notice. The Find functions return bosses and humans as plain components, and the
 * Damage functions cast them back, which spares callers from including those classes.
 */
#include "game/combat/CombatLinks.h"

#include "engine/render/RenderComponents.h"
#include "game/combat/Boss.h"
#include "game/combat/EnemyHuman.h"
#include "game/combat/LifeBarUi.h"
#include "game/frame/MVBehaviour.h"
#include "game/flow/Cam.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"
#include "game/flow/MenuGame.h"

namespace Morvane::links {

namespace {

Game* TheGame() {
    return MVBehaviour::GAME.get();
}

} // namespace

bool HasGame() {
    return TheGame() != nullptr;
}

bool IsPlaying() {
    Game* g = TheGame();
    // Having no state machine counts as playing; otherwise fighters on a bare scene would stand
    // still.
    return !g || g->state() == Game::States::Playing;
}

void Lose() {
    if (Game* g = TheGame()) g->Lose();
}

void AddAnEnemy() {
    if (Game* g = TheGame()) g->AddAnEnemy();
}

void MobHaveBeenKilled() {
    if (Game* g = TheGame()) g->MobHaveBeenKilled();
}

// Null covers both a missing game and a game that has no level at the moment.
engine::GameObject* MapObject() {
    Game* g = TheGame();
    return g && g->map ? g->map->gameObject() : nullptr;
}

engine::Transform* MapSpawnPoint() {
    Game* g = TheGame();
    return g && g->map ? g->map->playerMapSpawnPoint.get() : nullptr;
}

engine::GameObject* PlayerDino() {
    Game* g = TheGame();
    return g ? g->playerDino.get() : nullptr;
}

// The rig's own camera comes first, then the engine's main camera. The axes are not flattened, so
// a tilted camera gives a `forward` with a vertical part. On false both outputs keep their old
// values.
bool CameraAxes(engine::Vec3& forward, engine::Vec3& right) {
    Cam* rig = MVBehaviour::CAM.get();
    engine::Camera* cam = rig && rig->mvCamera ? rig->mvCamera.get() : engine::Camera::main();
    if (cam) {
        forward = cam->transform()->forward();
        right = cam->transform()->right();
        return true;
    }
    return false;
}

void SetSpellCooldowns(float cooldown1, float cooldown2) {
    if (Game* g = TheGame())
        if (MenuGame* menu = g->menuGame.get()) menu->SetCooldown(cooldown1, cooldown2);
}

void UpdateLifeBar(engine::GameObject* bar, float fraction) {
    if (LifeBarUi* ui = bar ? bar->GetComponentInChildren<LifeBarUi>(true) : nullptr) ui->UpdateUI(fraction);
}

engine::Component* FindHuman(engine::GameObject* go) {
    return go ? go->GetComponent<EnemyHuman>() : nullptr;
}

engine::Component* FindBoss(engine::GameObject* go) {
    return go ? go->GetComponent<Boss>() : nullptr;
}

void DamageHuman(engine::Component* human, float damage) {
    if (auto* h = dynamic_cast<EnemyHuman*>(human)) h->TakeDamage(damage);
}

void DamageBoss(engine::Component* boss, float damage) {
    if (auto* b = dynamic_cast<Boss*>(boss)) b->TakeDamage(damage);
}

// This only starts the series; the boss schedules the later hits itself.
void DamageBossOverTime(engine::Component* boss, float damage, int tickNumber) {
    if (auto* b = dynamic_cast<Boss*>(boss)) b->TakeDamageOverTime(damage, tickNumber);
}

} // namespace Morvane::links
