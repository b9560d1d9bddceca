/*
 * Sets off a blast at the user's dinosaur: effect, sound, then damage to what a sphere query finds
 * around it. The centre is taken once, so effect and damage share the same point. Without an
 * active dinosaur nothing happens and the result is 0.
 */
#include "game/bonus/ExplosionButton.h"

#include <set>

#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/combat/Player.h"
#include "game/services/GameServices.h"
#include "game/spells/AreaSpells.h"

namespace Morvane {

void ExplosionButton::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("damage", damage);
    v.Field("radius", radius);
    v.Field("_blastEffect", _blastEffect);
    v.Field("effectLifetime", effectLifetime);
}

int ExplosionButton::Explode() {
    Player* p = PLAYER.get();
    if (!p || !p->gameObject()->activeInHierarchy()) return 0;
    const engine::Vec3 center = p->transform()->position();
    // An empty path skips the load; a missing effect does not stop the sound or the damage.
    if (const engine::Template* t =
            _blastEffect.empty() ? nullptr : engine::Resources::LoadTemplate(_blastEffect.path))
        if (engine::GameObject* fx =
                engine::InstantiateTemplate(*t, center, engine::QuatFromEuler(engine::Vec3(0))))
            engine::Destroy(fx, effectLifetime);
    services::PlayEffect("Explosion", 1.f, engine::Random::Range(0.9f, 1.1f), "", 0.03f);
    // An actor with several colliders (body, sight volume) is hurt once.
    std::set<engine::GameObject*> seen;
    int hurt = 0;
    for (engine::Collider* c : engine::Physics::OverlapSphere(center, radius)) {
        engine::GameObject* go = c->gameObject();
        // insert reports false for an object already met, so its further colliders are passed
        // over.
        if (!seen.insert(go).second) continue;
        // Only objects for which HitEnemySide reports a hit are counted.
        if (HitEnemySide(go, damage)) ++hurt;
    }
    return hurt;
}

} // namespace Morvane
