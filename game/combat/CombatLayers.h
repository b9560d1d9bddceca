#pragma once
// Physics layers of the fight. Sides are told by components (Player, EnemyDino, AllyDino...);
// the layers only spare the physics step the pairs whose callbacks would ignore each other
// anyway. In a crowded arena almost every pair is one enemy against another: an enemy's sight
// volume or strike touching the other enemies' bodies.
namespace Morvane::layers {

constexpr int FIGHTER = 8;       // the user's dinosaur, allies, bosses
constexpr int SIGHT = 9;         // an enemy's sight: meets fighters only
constexpr int ENEMY_DINO = 10;   // enemy dinosaurs' bodies
constexpr int ALLY_SIGHT = 11;   // an ally's sight: meets enemy dinosaurs only
constexpr int ENEMY_STRIKE = 12; // an enemy's spell: meets fighters only (its only targets)

// Writes the pairs above into the layer matrix (idempotent).
void Setup();

inline int BodyOf(bool isEnemy) {
    return isEnemy ? ENEMY_DINO : FIGHTER;
}
inline int SightOf(bool isEnemy) {
    return isEnemy ? SIGHT : ALLY_SIGHT;
}

} // namespace Morvane::layers
