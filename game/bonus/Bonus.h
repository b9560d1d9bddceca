#pragma once
// Bonus: an advantage the user holds for a number of games, or for good. The module switches
// it on at the start of each game in which it is active and allowed, and off at the start of
// the next game. Each subclass is one effect on the user's dinosaur or the game screen.
#include <string>

#include "engine/core/Fields.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class Player;

class Bonus : public MVBehaviour {
public:
    DINO_ABSTRACT_COMPONENT(Bonus, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // Identity, the name shown on the bonus buttons and the suffix of its stored key.
    std::string key;
    engine::AssetPath sprite;
    // A price for the shop; nothing reads it yet.
    int cost = 0;

    // 0: inactive; n > 0: active for n more games; -1: active for good.
    int persistence() const { return _persistence; }
    void SetPersistence(int value) { _persistence = value; }

    virtual void Activate() = 0;
    virtual void Deactivate() = 0;

protected:
    // The user's dinosaur, even before its object was first shown (it may not be awake yet).
    static Player* ThePlayer();

private:
    int _persistence = 0;
};

// The user's dinosaur is giant: scale 5, double life, slower animation, camera pulled back.
class GiantBonus final : public Bonus {
public:
    DINO_COMPONENT(GiantBonus, Bonus)
    void Activate() override;
    void Deactivate() override;
};

// Three allied babies appear beside the user's dinosaur when the game starts.
class BabiesBonus final : public Bonus {
public:
    DINO_COMPONENT(BabiesBonus, Bonus)
    void Activate() override;
    void Deactivate() override;
};

// A fire spiral turns around the user's dinosaur and burns the enemies it touches.
class FireBonus final : public Bonus {
public:
    DINO_COMPONENT(FireBonus, Bonus)
    void Activate() override;
    void Deactivate() override;
};

// The game screen shows the explosion button.
class ExplosionBonus final : public Bonus {
public:
    DINO_COMPONENT(ExplosionBonus, Bonus)
    void Activate() override;
    void Deactivate() override;

private:
    void ShowButton(bool value);
};

// Placeholders kept for the shop: they only say so in the log.
class Bear final : public Bonus {
public:
    DINO_COMPONENT(Bear, Bonus)
    void Activate() override;
    void Deactivate() override;
};

class Hotdog final : public Bonus {
public:
    DINO_COMPONENT(Hotdog, Bonus)
    void Activate() override;
    void Deactivate() override;
};

} // namespace Morvane
