/*
 * The trigger events write straight into the dinosaur's target and state. A foe walking in sets
 * both, replacing any earlier target; the target walking out clears only the target, and an ally
 * then looks for a substitute nearby.
 */
#include "game/combat/EnemyVision.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"

namespace Morvane {

void EnemyVision::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_iaDino", _iaDino);
}

void EnemyVision::Awake() {
    MVBehaviour::Awake();
    _iaDino = gameObject()->GetComponentInParent<IADino>();
}

void EnemyVision::OnTriggerEnter(engine::Collider& other) {
    IADino* self = _iaDino.get();
    if (!self) return;
    engine::GameObject* go = other.gameObject();
    bool foe = self->IsEnemy() && go->GetComponent<Player>();
    // Anything that is not a player seen by an enemy is a foe only if it is a dinosaur of the
    // other side.
    if (!foe)
        if (auto* dino = go->GetComponent<IADino>()) foe = dino->IsEnemy() != self->IsEnemy();
    if (!foe) return;
    self->_target = go;
    self->currentState = IADino::StateIA::ATTACK;
}

void EnemyVision::OnTriggerExit(engine::Collider& other) {
    IADino* self = _iaDino.get();
    if (!self || self->_target.get() != other.gameObject()) return;
    self->_target = nullptr;
    if (self->IsEnemy()) return;
    // The first enemy dinosaur in the list is taken, not necessarily the nearest.
    for (engine::Collider* c : engine::Physics::OverlapSphere(transform()->position(), RETARGET_RADIUS)) {
        if (!c->gameObject()->GetComponent<EnemyDino>()) continue;
        self->_target = c->gameObject();
        return;
    }
}

} // namespace Morvane
