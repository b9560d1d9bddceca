// Level selection: numbered maps in order, a boss map every fifth level, random maps past the
// numbered range, the remembered choice, and the loader's helpers.
#include <climits>
#include <set>

#include "FlowFixture.h"
#include "engine/assets/Template.h"
#include "game/flow/DataManager.h"
#include "game/flow/ResourcesManager.h"
#include "game/frame/MVConfig.h"

namespace flowtest {
namespace {

using Morvane::DataManager;
using Morvane::ResourcesManager;

// Each test fills a content folder of its own, then asks for maps through PathFor and compares
// template paths. The choice depends on the level stored under LEVEL1, on mapLast and on the boss
// turn, so the order of calls inside a test matters.
class LevelSelectionTest : public FlowFixture {
protected:
    // `count` numbered maps and `bosses` boss maps in a content folder of their own.
    void Build(int count, int bosses, int ignoreFirst = 0) {
        for (int i = 0; i < count; ++i)
            content.WriteMap("Maps/Map" + std::to_string(i));
        for (int i = 0; i < bosses; ++i)
            content.WriteMap("Maps/Boss" + std::to_string(i), true);
        // The maps must be written and the folder in use before the ResourcesManager is added:
        // numberMaps can be read right after AddComponent, with no frame stepped in between.
        UseContent({content.dir});
        data = world->CreateGameObject("DataManager")->AddComponent<DataManager>();
        rm = world->CreateGameObject("ResourcesManager")->AddComponent<ResourcesManager>();
        for (int i = 0; i < bosses; ++i)
            rm->bossMaps.push_back({"Maps/Boss" + std::to_string(i)});
        rm->ignoreFirstMapRandom = ignoreFirst;
    }
    // A new choice for this level (as after a win).
    std::string PathFor(int level) {
        store.SetInt("LEVEL1", level);
        // GetMap hands back mapLast while it is set, so without this line a second call would
        // repeat the earlier map whatever LEVEL1 says.
        rm->mapLast = nullptr;
        const engine::Template* t = rm->GetMap();
        return t ? t->path : "<none>";
    }
    TempContent content;
    DataManager* data = nullptr;
    ResourcesManager* rm = nullptr;
};

TEST_F(LevelSelectionTest, TwentyMapsOneBossGiveTheNumberedCycleThenRandomMaps) {
    Build(20, 1, 3);
    EXPECT_EQ(rm->numberMaps, 20);
    for (int level = 1; level <= 20; ++level) {
        // Levels count from 1 and maps from 0, so level 4 gives Map3. Level 5 goes to the boss,
        // which leaves Map4 out of the cycle, and level 6 goes on with Map5.
        std::string expected = level % 5 == 0 ? "Maps/Boss0" : "Maps/Map" + std::to_string(level - 1);
        EXPECT_EQ(PathFor(level), expected) << "level " << level;
    }
    std::set<std::string> drawn;
    for (int level = 21; level <= 60; ++level) {
        std::string path = PathFor(level);
        // This has to be a fatal check: the prefix is 8 characters long, so for Maps/Boss0 the
        // substr(8) below would be "s0" and stoi would throw.
        ASSERT_EQ(path.rfind("Maps/Map", 0), 0u) << "no boss map past the numbered range: " << path;
        int num = std::stoi(path.substr(8));
        EXPECT_GE(num, 3);
        EXPECT_LT(num, 20);
        drawn.insert(path);
    }
    EXPECT_GT(drawn.size(), 5u) << "random maps should vary";
}

TEST_F(LevelSelectionTest, BossMapsRotateWithTheBossCounter) {
    Build(10, 2);
    // The boss index is the number of bosses won modulo the two boss maps: 3 won gives Boss1, 4
    // won gives Boss0. The level only has to be a multiple of five.
    struct Case {
        int bossesWon, level;
        const char* expected;
    } cases[] = {{0, 5, "Maps/Boss0"}, {1, 10, "Maps/Boss1"}, {3, 5, "Maps/Boss1"}, {4, 10, "Maps/Boss0"}};
    for (const Case& c : cases) {
        data->SetBossLevel(c.bossesWon);
        EXPECT_EQ(PathFor(c.level), c.expected) << "bosses won " << c.bossesWon;
        // Needed after a boss: a second boss level in a row would get its numbered map, as the
        // alternation test below shows.
        PathFor(1); // a regular choice in between
    }
}

TEST_F(LevelSelectionTest, TheChoiceIsRememberedUntilCleared) {
    Build(3, 1);
    store.SetInt("LEVEL1", 7); // past the range: random
    const engine::Template* first = rm->GetMap();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rm->GetMap(), first) << "a lost level is replayed as it was";
    std::set<const engine::Template*> redrawn;
    for (int i = 0; i < 20; ++i) {
        rm->mapLast = nullptr;
        redrawn.insert(rm->GetMap());
    }
    EXPECT_GT(redrawn.size(), 1u);
}

TEST_F(LevelSelectionTest, ABossLevelAskedTwiceInARowAlternatesWithItsNumberedMap) {
    Build(10, 1);
    EXPECT_EQ(PathFor(5), "Maps/Boss0");
    // True here means the boss turn has been used, which sends the next request for level 5 to
    // index 5 - 1, Map4. That numbered choice gives the turn back.
    EXPECT_TRUE(rm->useBossMap());
    EXPECT_EQ(PathFor(5), "Maps/Map4");
    EXPECT_EQ(PathFor(5), "Maps/Boss0");
}

// The next level's navigation is baked ahead from PeekMap: it must name the template GetMap
// then returns, and leave the choice (boss turn, random draws) exactly as it was.
TEST_F(LevelSelectionTest, PeekingShowsTheNextChoiceWithoutMakingIt) {
    Build(10, 1);
    // Level 5 comes twice so that peeking is checked on the boss turn and then on the numbered
    // one. Levels 11 and 12 lie past the ten maps.
    for (int level : {1, 4, 5, 5, 6, 10, 11, 12}) {
        store.SetInt("LEVEL1", level);
        rm->mapLast = nullptr;
        bool bossTurn = rm->useBossMap();
        engine::Random::InitState(uint64_t(level));
        const engine::Template* peeked = rm->PeekMap();
        EXPECT_EQ(rm->mapLast, nullptr) << "level " << level;
        EXPECT_EQ(rm->useBossMap(), bossTurn) << "level " << level;
        // The generator was seeded just before the peek, so if PeekMap had drawn a number, this
        // would be a later value of the sequence and differ from the first one after reseeding.
        uint64_t next = engine::Random::NextBits();
        engine::Random::InitState(uint64_t(level));
        EXPECT_EQ(engine::Random::NextBits(), next) << "no random draw: level " << level;
        engine::Random::InitState(uint64_t(level));
        const engine::Template* chosen = rm->GetMap();
        if (level > 10) {
            EXPECT_EQ(peeked, nullptr) << "a random level is not known ahead: level " << level;
        } else {
            EXPECT_EQ(peeked, chosen) << "level " << level;
        }
        EXPECT_EQ(rm->PeekMap(), chosen) << "once chosen, the choice itself";
    }
}

TEST_F(LevelSelectionTest, ReachMapCountHoldsFromTheLastNumberedLevel) {
    Build(4, 1);
    store.SetInt("LEVEL1", 3);
    EXPECT_FALSE(rm->ReachMapCount());
    store.SetInt("LEVEL1", 4);
    EXPECT_TRUE(rm->ReachMapCount());
}

TEST_F(LevelSelectionTest, StoredLevelsOutsideTheRangeStillPickAMap) {
    Build(4, 1);
    EXPECT_EQ(PathFor(0), "Maps/Map0") << "read as the first level";
    EXPECT_EQ(PathFor(-11), "Maps/Map0");
    EXPECT_EQ(PathFor(INT_MIN), "Maps/Map0");
    EXPECT_EQ(PathFor(INT_MAX).rfind("Maps/Map", 0), 0u) << "past the series: a random numbered map";
    EXPECT_EQ(rm->GetMapAt(-1)->path, "Maps/Map3");
}

TEST_F(LevelSelectionTest, CountStopsAtTheFirstMissingNumber) {
    content.WriteMap("Maps/Map0");
    content.WriteMap("Maps/Map1");
    content.WriteMap("Maps/Map3");
    UseContent({content.dir});
    // Map2 is missing, so counting from 0 ends at two, and Map3 is reached only by starting at 3.
    // Running into the gap is the normal end of the loop and logs no error.
    EXPECT_EQ(ResourcesManager::GetCount("Maps/", "Map"), 2);
    auto* loader = world->CreateGameObject("RM")->AddComponent<ResourcesManager>();
    EXPECT_EQ(loader->numberMaps, 2);
    EXPECT_EQ(loader->LoadIterator<engine::Template>("Maps/Map", 0).size(), 2u);
    EXPECT_EQ(loader->LoadIterator<engine::Template>("Maps/Map", 3).size(), 1u);
    EXPECT_EQ(ErrorLines(), 0) << ErrorsText();
}

TEST_F(LevelSelectionTest, MissingTemplatesGiveNoLevelAndAClearMessage) {
    UseContent({content.dir}); // no map at all
    rm = world->CreateGameObject("RM")->AddComponent<ResourcesManager>();
    EXPECT_EQ(rm->numberMaps, 0);
    EXPECT_TRUE(engine::Debug::Contains("Maps/Map0"));
    EXPECT_EQ(rm->GetMap(), nullptr);

    Build(12, 0);
    rm->bossMaps = {{"Maps/NoSuchBoss"}};
    EXPECT_EQ(PathFor(5), "<none>");
    EXPECT_TRUE(engine::Debug::Contains("Maps/NoSuchBoss"));
    rm->bossMaps.clear();
    PathFor(1); // a regular choice in between
    EXPECT_EQ(PathFor(10), "<none>");
    EXPECT_TRUE(engine::Debug::Contains("bossMaps is empty"));
}

TEST_F(LevelSelectionTest, UnloadRequestsInOneFrameGiveOneReleaseNextFrame) {
    Build(1, 0);
    int releases = 0;
    auto id = Morvane::AResourcesManager::OnReleaseUnused().AddListener([&] { ++releases; });
    Step();
    rm->UnloadUnusedAssets();
    rm->UnloadUnusedAssets();
    EXPECT_EQ(releases, 0);
    Step();
    EXPECT_EQ(releases, 1);
    Step(3);
    EXPECT_EQ(releases, 1);
    // The event is reached through a static call and outlives this test, while the lambda holds a
    // reference to the local counter, so the listener must go before the function returns.
    Morvane::AResourcesManager::OnReleaseUnused().RemoveListener(id);
}

TEST_F(LevelSelectionTest, LoadJsonOfAMissingFileLogsAndGivesTheDefault) {
    Build(1, 0);
    // The loader's messages checked below depend on this log flag. It is shared state, hence the
    // reset at the end.
    Morvane::MVConfig::Current().activeLogs = Morvane::GUResourceLoad;
    content.Write("Data/Numbers", "[4, 5, 6]");
    EXPECT_EQ(rm->LoadJson<std::vector<int>>("Data/Numbers"), (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(rm->LoadJson<std::vector<int>>("Data/Nothing").empty());
    EXPECT_TRUE(engine::Debug::Contains("[GameUtils - Ressource Loader] [JSON]: Data/Nothing not found !"));
    EXPECT_EQ(rm->LoadDictionary<engine::Template>("Maps").size(), 1u);
    EXPECT_TRUE(engine::Debug::Contains("[Maps] : 1 Template load !"));
    Morvane::MVConfig::Current().activeLogs = 0;
}

} // namespace
} // namespace flowtest
