#include "game/spells/Spell.h"

#include "engine/core/Random.h"
#include "engine/render/Effects.h"
#include "game/combat/Player.h"
#include "game/feel/Feel.h"
#include "game/services/GameServices.h"

namespace Morvane {

void Spell::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("timerAttack", timerAttack);
    v.Field("isEnemySpell", isEnemySpell);
    v.Field("sprite", sprite);
    v.Field("baseDamage", baseDamage);
    v.Field("coolDown", coolDown);
    v.Field("soundEffectPlay", soundEffectPlay);
    v.Field("delaySound", delaySound);
    v.Field("_enemyDinoName", _enemyDinoName);
    v.Field("currentDamage", currentDamage);
    v.Field("landingEffect", landingEffect);
    v.Field("facesTarget", facesTarget);
}

void Spell::Awake() {
    MVBehaviour::Awake();
    _caster = transform()->parent();
}

namespace {
// Where on a struck body a landing effect goes off: about its chest, as its hit burst.
constexpr float LANDING_HEIGHT = 1.5f;
} // namespace

void Spell::Landed(engine::GameObject* target) {
    if (!target || !Feel::enabled()) return;
    engine::Transform* body = target->transform();
    const engine::Vec3 at = body->position() + engine::Vec3(0, LANDING_HEIGHT * body->lossyScale().y, 0);
    if (landingEffect) {
        landingEffect->transform()->SetPosition(at);
        if (auto* ps = landingEffect->GetComponent<engine::ParticleSystem>(); ps && !ps->looping) {
            ps->Stop();
            ps->Play();
        }
    }
    if (!facesTarget || !_caster || isEnemySpell) return;
    if (auto* player = _caster->gameObject()->GetComponent<Player>()) player->FaceForAMoment(at);
}

void Spell::Start() {
    MVBehaviour::Start();
    if (soundEffectPlay.empty()) return;
    InvokeCallback(delaySound, [this] { PlayStartSounds(); });
}

void Spell::PlayStartSounds() {
    // All clips of one spell object share this key, while another live instance plays under a
    // different one.
    const std::string key = std::to_string(GetInstanceID());
    for (const auto& clip : soundEffectPlay)
        services::PlayEffect(ClipName(clip), 1.f, engine::Random::Range(0.8f, 1.2f), key, 0.03f);
}

std::string Spell::ClipName(const engine::AssetPath& clip) {
    // "sounds/fire/Boom" gives "Boom"; a path without a slash comes back whole.
    auto slash = clip.path.find_last_of('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

void BodyPartSpell::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("currentSpell", currentSpell);
}

} // namespace Morvane
