/*
 * Loads pickup effects from data and runs the cycle of a pickup. PowerUp::Start obtains the
 * effect, creates its idle visual and calls Spawn; a tagged object entering the trigger leads to
 * Taken, which applies the effect and calls SetRespawn, whose callback returns to Spawn. _isActive
 * gates that cycle, while the effect objects are shared between pickups through a cache keyed by
 * path and so must hold no state of a single pickup.
 */
#include "game/combat/Pickups.h"

#include <map>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/combat/ActorSound.h"
#include "game/combat/Player.h"

namespace Morvane {

namespace {

// Created on first use. std::less<> lets Load search with a string_view without building a string.
std::map<std::string, std::shared_ptr<PowerUpEffect>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<PowerUpEffect>, std::less<>> cache;
    return cache;
}

std::unique_ptr<PowerUpEffect> MakeEffect(const std::string& type) {
    if (type == BuffHeal::TYPE_NAME) return std::make_unique<BuffHeal>();
    if (type == BuffSpell::TYPE_NAME) return std::make_unique<BuffSpell>();
    return nullptr;
}

// Lets the loader fill an effect, which is not itself a StructAdapter. It holds only a reference,
// so the effect must outlive it.
struct EffectAdapter final : engine::StructAdapter {
    PowerUpEffect& effect;
    explicit EffectAdapter(PowerUpEffect& e) : effect(e) {}
    void Describe(engine::FieldVisitor& v) override { effect.Describe(v); }
};

} // namespace

void PowerUpEffect::Describe(engine::FieldVisitor& v) {
    v.Field("type", _type);
    v.Field("_idleVisual", _idleVisual);
    v.Field("_pickupVisual", _pickupVisual);
}

// The asset is read in two steps: its type decides which class to create, and only then can that
// object's fields be filled. Failures are not cached, so a later call tries again.
std::shared_ptr<PowerUpEffect> PowerUpEffect::Load(std::string_view path) {
    if (auto it = Cache().find(path); it != Cache().end()) return it->second;
    const engine::Template* t = engine::Resources::LoadTemplate(path);
    if (!t) return nullptr; // the loader has named the file
    std::string type;
    if (t->root.is_object())
        if (auto it = t->root.find("type"); it != t->root.end() && it->is_string())
            type = it->get<std::string>();
    std::unique_ptr<PowerUpEffect> made = MakeEffect(type);
    if (!made) {
        engine::Debug::LogError(t->file + ": pickup effect '" + std::string(path) + "' has type '" + type +
                                "'; expected \"BuffHeal\" or \"BuffSpell\"");
        return nullptr;
    }
    EffectAdapter adapter(*made);
    // A failed load drops the partly filled object before it can reach the cache.
    if (!engine::Resources::LoadDataInto(path, adapter)) return nullptr;
    std::shared_ptr<PowerUpEffect> shared = std::move(made);
    Cache().emplace(std::string(path), shared);
    return shared;
}

// Drops only the cache's share: pickups that already hold an effect keep it, and the next Load of
// that path builds a new object.
void PowerUpEffect::ClearCache() {
    Cache().clear();
}

void BuffHeal::Describe(engine::FieldVisitor& v) {
    PowerUpEffect::Describe(v);
    v.Field("amount", amount);
}

// A null target or one without a Player component is left alone.
void BuffHeal::Apply(engine::GameObject* target) {
    if (auto* p = target ? target->GetComponent<Player>() : nullptr) p->Heal(float(amount));
}

void BuffSpell::Describe(engine::FieldVisitor& v) {
    PowerUpEffect::Describe(v);
    v.Field("_spellPrefab", _spellPrefab);
}

void BuffSpell::Apply(engine::GameObject* target) {
    if (auto* p = target ? target->GetComponent<Player>() : nullptr) p->UseSpell(_spellPrefab);
}

void PowerUp::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_effect", _effect);
    v.Field("_respawnTime", _respawnTime);
    v.Field("_visual", _visual);
    v.Field("IsActive", _isActive);
}

// Loads on first need and keeps the result. After a failure _loaded stays null, so the next call
// tries again.
PowerUpEffect* PowerUp::Effect() {
    if (!_loaded && !_effect.empty()) _loaded = PowerUpEffect::Load(_effect.path);
    return _loaded.get();
}

void PowerUp::Start() {
    MVBehaviour::Start();
    PowerUpEffect* e = Effect();
    if (!e) {
        engine::Debug::LogError("PowerUp '" + gameObject()->Path() + "': no usable effect at '" +
                                _effect.path + "'; the pickup stays empty");
        // Leaves before Spawn, so Start neither shows nor activates a pickup that has nothing to
        // give.
        return;
    }
    // A missing visual does not stop the pickup: it still spawns and can be taken unseen.
    if (engine::GameObject* v = engine::InstantiateTemplate(e->Idle().path, transform())) {
        v->transform()->SetLocalScale(engine::Vec3(1));
        _visual = v;
    }
    Spawn();
}

// Serves both the first appearance and each return; the visual is hidden and shown again, not
// rebuilt.
void PowerUp::Spawn() {
    _isActive = true;
    if (_visual) _visual->SetActive(true);
}

void PowerUp::OnTriggerEnter(engine::Collider& other) {
    MVBehaviour::OnTriggerEnter(other);
    if (_isActive && other.gameObject()->CompareTag(TAKER_TAG)) Taken(other.gameObject());
}

void PowerUp::Taken(engine::GameObject* receiver) {
    // Switched off before the effect is applied, so another entry during the wait cannot take the
    // pickup again.
    _isActive = false;
    if (_visual) _visual->SetActive(false);
    PlayActorSound({.song = "Pickup"});
    // Without a receiver nothing is applied, but the pickup still counts as taken and goes on to
    // its respawn.
    if (PowerUpEffect* e = Effect(); e && receiver) {
        if (!e->Pickup().empty())
            if (engine::GameObject* fx = engine::InstantiateTemplate(e->Pickup().path, receiver->transform()))
                fx->transform()->Translate(engine::Vec3(0, PICKUP_VISUAL_RISE, 0));
        e->Apply(receiver);
    }
    SetRespawn();
}

void PowerUp::SetRespawn() {
    // Zero or less makes a pickup that works once and is then removed; 10 brings it back after 10
    // seconds.
    if (_respawnTime <= 0) {
        engine::Destroy(gameObject());
        return;
    }
    InvokeCallback(float(_respawnTime), [this] { Spawn(); });
}

} // namespace Morvane
