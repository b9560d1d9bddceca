#pragma once
// A headless world with every component type registered and the real templates from
// content/: the user's dinosaur, computer dinosaurs, a boss and a human that stand still
// (only spells touch them), and helpers to cast a spell the way each caster does.
#include <gtest/gtest.h>

#include "tests/game/common/FighterSceneTest.h"

#include "game/combat/Boss.h"
#include "game/combat/EnemyHuman.h"
#include "game/combat/IADino.h"
#include "game/spells/Spell.h"

namespace spelltest {

constexpr float DT = 1.f / 60.f;

class SpellsFixture : public FighterSceneTest {
protected:
    SpellsFixture() : FighterSceneTest(5) {}

    // A fighter whose own behaviour is switched off: it stands still and never attacks.
    template <class T> T* Bystander(const char* path, engine::Vec3 at) {
        engine::GameObject* go = Spawn(path, at);
        T* t = go ? go->GetComponent<T>() : nullptr;
        EXPECT_NE(t, nullptr) << path;
        if (t) t->SetEnabled(false);
        return t;
    }
    // An enemy dinosaur whose behaviour runs but which never moves: blind, doing nothing.
    Morvane::EnemyDino* StillEnemy(engine::Vec3 at) {
        engine::GameObject* go = Spawn("Dinos/EnemyRaptor", at);
        if (engine::Transform* vision = go->transform()->Find("Vision"))
            engine::DestroyImmediate(vision->gameObject());
        auto* d = go->GetComponent<Morvane::EnemyDino>();
        d->currentState = Morvane::IADino::StateIA::NONE;
        return d;
    }
    // A spell cast by a computer dinosaur or a boss: under `at`, then damage and side set.
    Morvane::Spell* CastFrom(engine::Transform* at, const std::string& path, float mul, bool enemy = false) {
        engine::GameObject* go = engine::InstantiateTemplate(path, at);
        EXPECT_NE(go, nullptr) << path;
        auto* s = go ? go->GetComponent<Morvane::Spell>() : nullptr;
        if (!s) return nullptr;
        s->isEnemySpell = enemy;
        s->SetDamageMul(mul);
        return s;
    }
};

} // namespace spelltest
