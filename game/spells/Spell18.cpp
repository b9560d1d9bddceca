#include "game/spells/Spell18.h"

#include <glm/gtx/norm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Effects.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"
#include "game/customisation/DinoPositionInCustom.h"
#include "game/spells/SpellEffects.h"

namespace Morvane {

namespace {

void SetPlayerTargetable(bool on) {
    if (Player* p = MVBehaviour::PLAYER.get()) p->isTargetable = on;
}

// Compares squared lengths: below 1e-10 means closer than 0.00001 units. A waypoint after the
// first must not lie at the marker, because it would start no leg.
bool IsEndMarker(const engine::Vec3& v) {
    return glm::length2(v - Spell18::END_MARKER) < 1e-10f;
}

} // namespace

void Spell18::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_basePos", _basePos);
    v.Field("_modelPos", _modelPos);
    v.Field("_listPos", _listPos);
    v.Field("_currentIndex", _currentIndex);
    v.Field("_trail", _trail);
    v.Field("_speed", _speed);
    v.Field("_fxExplosion", _fxExplosion);
}

bool Spell18::Dashing(const engine::Transform& caster) {
    return caster.gameObject()->GetComponentInChildren<Spell18>() != nullptr;
}

void Spell18::Start() {
    MVBehaviour::Start(); // not Spell::Start: this spell plays no start sounds
    engine::Transform* caster = transform()->parent();
    auto* anchor = caster ? caster->gameObject()->GetComponentInChildren<DinoPositionInCustom>() : nullptr;
    if (!anchor) {
        engine::Debug::LogWarning("Spell18: no model anchor (DinoPositionInCustom) on the caster of '" +
                                  gameObject()->name + "'; no dash");
        engine::Destroy(gameObject());
        return;
    }
    // Two waypoints are the least for which the protection ends after it begins: at 0.4 s a leg,
    // 0.8 s against 0.6 s.
    if (_listPos.size() < 2)
        engine::Debug::LogWarning("Spell18: fewer than two waypoints in '" + gameObject()->name +
                                  "'; the user's dinosaur stays untargetable");
    _modelPos = anchor->transform();
    // Must be read before the first tween moves the model, since the last leg returns to this
    // position.
    _basePos = _modelPos->localPosition();
    _trail = gameObject()->GetComponentInChildren<engine::TrailRenderer>();
    if (_trail) _trail->transform()->SetParent(_modelPos.get(), true);
    // With no waypoint at all the single leg is the one back to the start.
    StartLeg(_listPos.empty() ? _basePos : _listPos[0]);
    // With three waypoints at 0.4 s a leg, the protection runs from 0.6 s to 1.2 s; the leg back
    // then lasts until 1.6 s without it.
    InvokeCallback(_speed * 1.5f, [] { SetPlayerTargetable(false); });
    InvokeCallback(_speed * float(_listPos.size()), [] { SetPlayerTargetable(true); });
}

void Spell18::StartLeg(const engine::Vec3& destination) {
    Explode();
    InvokeCallback(_speed * 0.5f, [this] { AreaHit(); });
    // The tween belongs to the model: the spell checks that it is still there at each leg's end.
    engine::Ref<Spell18> self(this);
    engine::tween::LocalMove(_modelPos.get(), destination, _speed).OnComplete([self] {
        if (!self) return;
        const engine::Vec3 next = self->NextDestination();
        if (!IsEndMarker(next)) self->StartLeg(next);
    });
}

// With three waypoints the calls return waypoints 1 and 2, then `_basePos`, and the fourth call
// destroys the spell. With none, the first call already ends it, as Start has used the leg back.
engine::Vec3 Spell18::NextDestination() {
    ++_currentIndex;
    const int count = int(_listPos.size());
    if (_currentIndex == count) return _basePos; // the last leg brings the model back
    if (_currentIndex < count) return _listPos[size_t(_currentIndex)];
    engine::Destroy(gameObject());
    return END_MARKER;
}

void Spell18::Explode() const {
    if (_modelPos) spells::SpawnEffectInLevel(_fxExplosion, _modelPos->position());
}

void Spell18::AreaHit() {
    if (!_modelPos) return;
    Explode();
    if (isEnemySpell) return; // never against the caster's own side
    for (engine::Collider* c : engine::Physics::OverlapSphere(_modelPos->position(), HIT_RADIUS)) {
        engine::GameObject* go = c ? c->gameObject() : nullptr;
        if (!go) continue;
        if (auto* dino = go->GetComponent<EnemyDino>())
            dino->TakeDamage(currentDamage);
        else if (engine::Component* boss = links::FindBoss(go))
            links::DamageBoss(boss, currentDamage);
    }
}

void Spell18::OnDestroy() {
    Spell::OnDestroy();
    if (engine::Transform* model = _modelPos.get()) {
        engine::tween::LocalRotate(model, engine::Vec3(0), SETTLE_TIME);
        engine::tween::LocalMove(model, engine::Vec3(0), SETTLE_TIME);
    }
    // The trail was moved under the model, so it would not go away with the spell object and needs
    // its own removal.
    if (_trail) engine::Destroy(_trail->gameObject(), SETTLE_TIME);
}

} // namespace Morvane
