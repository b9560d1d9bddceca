#pragma once
// Pickups: a spot in a level that gives the user's dinosaur something when it runs
// through, then comes back after a while. What a pickup gives is a shared effect asset
// (a data file with a "type": "BuffHeal" or "BuffSpell"), loaded once per path.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class PowerUpEffect {
public:
    virtual ~PowerUpEffect() = default;
    virtual void Describe(engine::FieldVisitor& v);

    // What the pickup shows while it can be taken, and what the taker shows.
    const engine::AssetPath& Idle() const { return _idleVisual; }
    const engine::AssetPath& Pickup() const { return _pickupVisual; }
    virtual void Apply(engine::GameObject* target) = 0;

    // The effect asset at `path`, shared by every pickup that uses it; null (with an error
    // naming the file) when it is missing, broken or of an unknown type.
    static std::shared_ptr<PowerUpEffect> Load(std::string_view path);
    static void ClearCache();

protected:
    std::string _type;
    engine::AssetPath _idleVisual;
    engine::AssetPath _pickupVisual;
};

// Heals the user's dinosaur by `amount` (up to its maximum).
class BuffHeal final : public PowerUpEffect {
public:
    static constexpr const char* TYPE_NAME = "BuffHeal";
    int amount = 0;
    void Describe(engine::FieldVisitor& v) override;
    void Apply(engine::GameObject* target) override;
};

// Casts a spell from the user's dinosaur at once, without an attack animation.
class BuffSpell final : public PowerUpEffect {
public:
    static constexpr const char* TYPE_NAME = "BuffSpell";
    void Describe(engine::FieldVisitor& v) override;
    void Apply(engine::GameObject* target) override;
    const engine::AssetPath& SpellPrefab() const { return _spellPrefab; }

private:
    engine::AssetPath _spellPrefab;
};

class PowerUp : public MVBehaviour {
public:
    DINO_COMPONENT(PowerUp, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr const char* TAKER_TAG = "Player";
    // The taker's visual appears this far above where it was created.
    static constexpr float PICKUP_VISUAL_RISE = 3;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void Spawn();
    void Taken(engine::GameObject* receiver);
    void SetRespawn();

    bool IsActive() const { return _isActive; }
    engine::GameObject* visual() const { return _visual.get(); }
    PowerUpEffect* effect() const { return _loaded.get(); }

private:
    PowerUpEffect* Effect();

    engine::AssetPath _effect;
    int _respawnTime = 10;
    engine::Ref<engine::GameObject> _visual;
    bool _isActive = false;
    std::shared_ptr<PowerUpEffect> _loaded;
};

} // namespace Morvane
