/*
 * Switches bonuses on and off through paired Activate and Deactivate calls. The player bonuses
 * look the player up afresh on each call and do nothing when there is none, so no pointer is kept
 * between the two.
 */
#include "game/bonus/Bonus.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/bonus/BonusController.h"
#include "game/combat/Player.h"
#include "game/flow/Game.h"
#include "game/flow/Menus.h"

namespace Morvane {

// The strings are the names the visitor sees, and they can differ from the members: _persistence
// goes out as "persistence".
void Bonus::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("key", key);
    v.Field("sprite", sprite);
    v.Field("cost", cost);
    v.Field("persistence", _persistence);
}

// Tries the PLAYER reference first and searches the world only when that is empty.
Player* Bonus::ThePlayer() {
    if (Player* p = PLAYER.get()) return p;
    engine::World* world = engine::World::Current();
    return world ? world->FindObjectOfType<Player>(true) : nullptr;
}

void GiantBonus::Activate() {
    if (Player* p = ThePlayer()) p->SetIsGiant(true);
}
void GiantBonus::Deactivate() {
    if (Player* p = ThePlayer()) p->SetIsGiant(false);
}

void BabiesBonus::Activate() {
    if (Player* p = ThePlayer()) p->SetBabies(true);
}
void BabiesBonus::Deactivate() {
    if (Player* p = ThePlayer()) p->SetBabies(false);
}

void FireBonus::Activate() {
    Player* p = ThePlayer();
    // The effect belongs to the player's bonusController, so a player without one is left alone.
    if (p && p->bonusController) p->bonusController->BonusFire(true);
}
void FireBonus::Deactivate() {
    Player* p = ThePlayer();
    if (p && p->bonusController) p->bonusController->BonusFire(false);
}

void ExplosionBonus::ShowButton(bool value) {
    Game* g = GAME.get();
    // Each link is tested because the game, its menu or the button may be absent.
    if (g && g->menuGame && g->menuGame->bExplosion) g->menuGame->bExplosion->gameObject()->SetActive(value);
}
void ExplosionBonus::Activate() {
    ShowButton(true);
}
void ExplosionBonus::Deactivate() {
    ShowButton(false);
}

void Bear::Activate() {
    engine::Debug::Log("bear activated");
}
void Bear::Deactivate() {
    engine::Debug::Log("bear deactivated");
}

void Hotdog::Activate() {
    engine::Debug::Log("hotdog activated");
}
void Hotdog::Deactivate() {
    engine::Debug::Log("hotdog deactivated");
}

} // namespace Morvane
