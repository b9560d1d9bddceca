#pragma once
// The fighting tests' common ground: the headless game world plus the helpers every fighter
// test uses: spawn a real template at a point, the user's dinosaur with an animator of its own,
// let game time run, and read or write registered fields with a failure that names the field.
#include <string>

#include <nlohmann/json.hpp>

#include "tests/game/common/HeadlessGameTest.h"

#include "engine/assets/Registry.h"
#include "game/combat/Player.h"

class FighterSceneTest : public HeadlessGameTest {
protected:
    using HeadlessGameTest::HeadlessGameTest;

    engine::GameObject* Spawn(const std::string& path, engine::Vec3 position = engine::Vec3(0)) {
        engine::GameObject* go = engine::InstantiateTemplate(path);
        EXPECT_NE(go, nullptr) << path;
        if (go) go->transform()->SetPosition(position);
        return go;
    }
    // The user's dinosaur from its holder template, with an animator on its own object.
    Morvane::Player* SpawnPlayer(engine::Vec3 position = engine::Vec3(0)) {
        engine::GameObject* go = Spawn("Dinos/Player", position);
        auto* p = go->GetComponent<Morvane::Player>();
        p->_animator = go->AddComponent<engine::Animator>();
        return p;
    }

    void Step(float seconds, float dt = FRAME) {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            world->Frame(dt);
    }
    void Frames(int n, float dt = FRAME) {
        for (int i = 0; i < n; ++i)
            world->Frame(dt);
    }

    static void Write(engine::Component& c, const char* field, const nlohmann::json& value) {
        std::string error;
        ASSERT_TRUE(engine::WriteField(c, field, value, &error)) << field << ": " << error;
    }
    static nlohmann::json Read(engine::Component& c, const char* field) {
        bool found = false;
        nlohmann::json v = engine::ReadField(c, field, &found);
        EXPECT_TRUE(found) << field;
        return v;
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
