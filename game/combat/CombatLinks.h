#pragma once
// The fighters' and spells' calls into the rest of the game: the state machine and its
// level, the camera, the game screen, the life bars and the enemy-side actors that are not
// dinosaurs (bosses, humans). Sound and adverts are in game/services/GameServices.h. Each
// call checks that its partner is there and otherwise does nothing, so the combat code runs
// on a bare test scene too.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace Morvane::links {

// The state machine.
bool HasGame();
// True while a game is being played, and when there is no state machine at all.
bool IsPlaying();
void Lose();
void AddAnEnemy();
void MobHaveBeenKilled();
// The current level instance's object, or null.
engine::GameObject* MapObject();
// The current level's spawn point, or null.
engine::Transform* MapSpawnPoint();
// The look of the user's dinosaur for this game (Game.playerDino), or null.
engine::GameObject* PlayerDino();

// The game camera's ground axes; false when there is no camera.
bool CameraAxes(engine::Vec3& forward, engine::Vec3& right);
// The game screen's two spell buttons.
void SetSpellCooldowns(float cooldown1, float cooldown2);
// A fighter's life bar: `bar` is the bar's object (the LifeBarUi component on it is used).
void UpdateLifeBar(engine::GameObject* bar, float fraction);

// Enemy-side actors other than dinosaurs, recognised by their component.
engine::Component* FindHuman(engine::GameObject* go);
engine::Component* FindBoss(engine::GameObject* go);
void DamageHuman(engine::Component* human, float damage);
void DamageBoss(engine::Component* boss, float damage);
void DamageBossOverTime(engine::Component* boss, float damage, int tickNumber);

} // namespace Morvane::links
