/*
 * OpenEgg is the single way to hatch, reached from the switch in Update or from a direct call. It
 * swaps the shell objects, plays the crack, spawns the dinosaur, starts the burst and then removes
 * this component, leaving the egg's object in place. A failed spawn does not undo the opening: the
 * shell stays open and the caller gets null.
 */
#include "game/combat/Egg.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Effects.h"
#include "game/combat/ActorSound.h"
#include "game/combat/Player.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"

namespace Morvane {

void Egg::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_openEgg", _openEgg);
    v.Field("_closedEgg", _closedEgg);
    v.Field("cheatOpenEgg", cheatOpenEgg);
    v.Field("_dinoToSpawn", _dinoToSpawn);
}

void Egg::Awake() {
    MVBehaviour::Awake();
    if (_openEgg) _openEgg->SetActive(false);
}

void Egg::Update() {
    MVBehaviour::Update();
    if (cheatOpenEgg) OpenEgg();
}

engine::GameObject* Egg::OpenEgg() {
    if (_opened) return nullptr;
    // Set before any other work, so a repeated call returns null at once.
    _opened = true;
    if (_openEgg) _openEgg->SetActive(true);
    if (_closedEgg) _closedEgg->SetActive(false);
    PlayActorSound({.song = "EggCrack",
                    .pitch = engine::Random::Range(0.9f, 1.1f),
                    .key = std::to_string(GetInstanceID())});
    engine::GameObject* dino = SpawnDino();
    if (auto* burst = gameObject()->GetComponentInChildren<engine::ParticleSystem>(true)) burst->Play();
    engine::Destroy(this);
    return dino;
}

engine::GameObject* Egg::SpawnDino() {
    const engine::Template* t = engine::Resources::LoadTemplate(_dinoToSpawn.path);
    if (!t) {
        engine::Debug::LogError("Egg '" + gameObject()->Path() + "': no dinosaur template '" +
                                _dinoToSpawn.path + "'");
        return nullptr;
    }
    Game* g = game();
    // The dinosaur is created under the current level's transform, or without a parent when there
    // is no level.
    engine::Transform* level = g && g->map ? g->map->transform() : nullptr;
    Player* target = player();
    const engine::Vec3 at = transform()->position();
    engine::Quat facing = transform()->rotation();
    // Without a player the dinosaur keeps the egg's rotation and gets no destination. A player
    // standing on the egg gives no usable direction, so the rotation is kept then too.
    if (target) {
        engine::Vec3 to = target->transform()->position() - at;
        if (glm::length(to) > 1e-4f) facing = engine::LookRotation(to);
    }
    engine::GameObject* dino = engine::InstantiateTemplate(*t, at, facing, level);
    if (!dino || !target) return dino;
    if (auto* agent = dino->GetComponent<engine::NavMeshAgent>())
        if (agent->isActiveAndEnabled()) agent->SetDestination(target->transform()->position());
    return dino;
}

} // namespace Morvane
