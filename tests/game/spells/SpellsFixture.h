#pragma once
// A headless world with every component type registered and the real templates from
// content/: the user's dinosaur, computer dinosaurs, a boss and a human that stand still
// (only spells touch them), and helpers to cast a spell the way each caster does.
#include <gtest/gtest.h>

#include "tests/game/common/HeadlessGameTest.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderComponents.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/Register.h"
#include "game/combat/Boss.h"
#include "game/combat/EnemyHuman.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVManager.h"
#include "game/game/Game.h"
#include "game/spells/Spell.h"

namespace spelltest {

constexpr float DT = 1.f / 60.f;

class SpellsFixture : public HeadlessGameTest {
protected:
    SpellsFixture() : HeadlessGameTest(5) {}

    engine::GameObject* Spawn(const std::string& path, engine::Vec3 position = engine::Vec3(0)) {
        engine::GameObject* go = engine::InstantiateTemplate(path);
        EXPECT_NE(go, nullptr) << path;
        if (go) go->transform()->SetPosition(position);
        return go;
    }
    // The user's dinosaur, facing +z, with an animator on its own object.
    Morvane::Player* SpawnPlayer(engine::Vec3 position = engine::Vec3(0)) {
        engine::GameObject* go = Spawn("Dinos/Player", position);
        auto* p = go->GetComponent<Morvane::Player>();
        p->_animator = go->AddComponent<engine::Animator>();
        return p;
    }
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
    static void Write(engine::Component& c, const char* field, const nlohmann::json& value) {
        std::string error;
        ASSERT_TRUE(engine::WriteField(c, field, value, &error)) << field << ": " << error;
    }

    void Step(float seconds, float dt = DT) {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            world->Frame(dt);
    }
    void Frames(int n, float dt = DT) {
        for (int i = 0; i < n; ++i)
            world->Frame(dt);
    }
    static int Warnings() {
        int n = 0;
        for (const auto& line : engine::Debug::Lines())
            n += line.level == engine::LogLevel::Warning;
        return n;
    }
    // Every warning and error line captured, for failure messages.
    static std::string Complaints() {
        std::string out;
        for (const auto& line : engine::Debug::Lines())
            if (line.level != engine::LogLevel::Log) out += "\n  " + line.text;
        return out;
    }
    size_t CountNamed(const char* name) const { return world->FindAllByName(name).size(); }
};

} // namespace spelltest
