// The game loads each level's navigation mesh from the files the build ships instead of
// baking it: the levels are read the same way at build time and in the game, so the hashes
// of their geometry agree.
#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/nav/NavMesh.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"
#include "tests/game/common/HeadlessGameTest.h"

namespace {
class ShippedLevelsTest : public HeadlessGameTest {
protected:
    ShippedLevelsTest() : HeadlessGameTest(3) {}
    void SetUp() override {
        HeadlessGameTest::SetUp();
        engine::RegisterAudioComponents(); // the game scene's listener
    }
    static std::string ShippedMeshLines() {
        std::string out;
        for (const engine::LogLine& l : engine::Debug::Lines())
            if (l.text.find("shipped mesh") != std::string::npos) out += l.text + "\n";
        return out.empty() ? "no shipped file was found: is the navmeshes target built?" : out;
    }
};
} // namespace

TEST_F(ShippedLevelsTest, EveryLevelUsesItsShippedMesh) {
    engine::NavMesh::ClearCache();
    const int bakes = engine::NavMesh::BakeCount(), shipped = engine::NavMesh::ShippedCount();
    // Home: the game places the first level under itself.
    ASSERT_NE(engine::InstantiateTemplate("Scenes/Game"), nullptr);
    world->Frame(FRAME);
    Morvane::Game* game = Morvane::Game::Instance();
    ASSERT_TRUE(game && game->map);
    EXPECT_EQ(engine::NavMesh::BakeCount(), bakes) << ShippedMeshLines();
    EXPECT_EQ(engine::NavMesh::ShippedCount(), shipped + 1);

    // Every level the way the win screen readies the next one (the first is cached by now).
    std::vector<std::string> levels = engine::Resources::ListFolder("Maps", {".json"});
    ASSERT_GT(levels.size(), 1u);
    for (const std::string& path : levels) {
        const engine::Template* t = engine::Resources::LoadTemplate(path);
        ASSERT_NE(t, nullptr) << path;
        engine::NavMesh::BakeAhead(*t, game->transform());
    }
    world->Frame(FRAME);
    EXPECT_EQ(engine::NavMesh::BakeCount(), bakes) << ShippedMeshLines();
    EXPECT_EQ(engine::NavMesh::ShippedCount(), shipped + int(levels.size()));
}
