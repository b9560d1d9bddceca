#pragma once
// A headless world with every component type registered and the real templates from
// content/, a record of the sound requests the actors make, and helpers to build a small
// walkable level and let game time run.
#include <gtest/gtest.h>

#include "tests/game/common/FighterSceneTest.h"

#include <vector>

#include "game/combat/ActorSound.h"
#include "game/combat/Pickups.h"

namespace actorstest {

constexpr float DT = 1.f / 60.f;

class ActorsFixture : public FighterSceneTest {
protected:
    ActorsFixture() : FighterSceneTest(5) {}

    void SetUp() override {
        HeadlessGameTest::SetUp();
        Morvane::PowerUpEffect::ClearCache();
        _listener = Morvane::OnActorSound().AddListener(
            [this](const Morvane::ActorSoundRequest& r) { sounds.push_back(r); });
    }
    void TearDown() override {
        Morvane::OnActorSound().RemoveListener(_listener);
        HeadlessGameTest::TearDown();
    }

    // A flat walkable square (200 x 200, centred on the origin) baked at creation.
    engine::GameObject* MakeGround(const std::string& key = "actors-ground") {
        world->BeginBatch();
        engine::GameObject* level = world->CreateGameObject("Level");
        engine::GameObject* ground = world->CreateGameObject("Ground", level->transform());
        ground->transform()->SetPosition(engine::Vec3(0, -0.5f, 0));
        ground->AddComponent<engine::BoxCollider>()->size = engine::Vec3(200, 1, 200);
        level->AddComponent<engine::NavMeshSurface>()->key = key;
        world->EndBatch();
        return level;
    }

    // Requests whose clip name starts with `prefix`.
    std::vector<Morvane::ActorSoundRequest> SoundsNamed(const std::string& prefix) const {
        std::vector<Morvane::ActorSoundRequest> out;
        for (const auto& s : sounds)
            if (s.song.rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }
    // The number at the end of a clip name ("DeathMan7" gives 7), or -1.
    static int ClipNumber(const std::string& song, const std::string& prefix) {
        if (song.rfind(prefix, 0) != 0 || song.size() == prefix.size()) return -1;
        for (size_t i = prefix.size(); i < song.size(); ++i)
            if (song[i] < '0' || song[i] > '9') return -1;
        return std::stoi(song.substr(prefix.size()));
    }

    std::vector<Morvane::ActorSoundRequest> sounds;

private:
    engine::ListenerId _listener = 0;
};

} // namespace actorstest
