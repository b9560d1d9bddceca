/*
 * Raises the defence flag on the shared player when the spell wakes and lowers it again when the
 * spell object is destroyed.
 */
#include "game/spells/Spell5.h"

#include "game/combat/Player.h"

namespace Morvane {

void Spell5::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_duration", _duration);
}

void Spell5::Awake() {
    Spell::Awake();
    if (Player* p = PLAYER.get()) p->_isBuffedDef = true;
    engine::Destroy(gameObject(), _duration);
}

void Spell5::OnDestroy() {
    Spell::OnDestroy();
    if (Player* p = PLAYER.get()) p->_isBuffedDef = false;
}

} // namespace Morvane
