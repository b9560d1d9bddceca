// The boss progress track: its position in the boss cycle, the points filled at each level,
// the segment animated on a win, and switching off once the numbered levels run out.
#include "UnlockFixture.h"

#include "engine/assets/Template.h"
#include "game/flow/ResourcesManager.h"

namespace unlocktest {
namespace {

class BossProgressTest : public UnlockFixture {
protected:
    static constexpr const char* BOSS_MAP = "Maps/Boss0";

    void BuildTrack(int level, int bosses,
                    json track = {{"name", "BossProgress"}, {"template", "UI/BossProgress"}}) {
        engine::Prefs::SetInt("LEVEL1", level);
        engine::Prefs::SetInt("BOSSLEVEL1", bosses);
        json root = {{"name", "TestScene"},
                     {"children",
                      json::array({
                          {{"name", "DataManager"}, {"components", json::array({{{"type", "DataManager"}}})}},
                          {{"name", "ResourcesManager"},
                           {"components", json::array({{{"type", "ResourcesManager"},
                                                        {"bossMaps", json::array({BOSS_MAP})}}})}},
                          {{"name", "Canvas"},
                           {"components", json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}})},
                           {"children", json::array({track})}},
                      })}};
        engine::Template t{"Tests/BossScene", "BossScene.json", root.dump(), root};
        ASSERT_NE(engine::InstantiateTemplate(t), nullptr) << Errors();
        Step();
        boss = UI_BossProgress::Instance();
        ASSERT_NE(boss, nullptr);
    }
    // How many of the regular points show the fill icon.
    int FilledPoints() const {
        int n = 0;
        for (auto& p : boss->points())
            if (UI_BossProgress::PointIcon(p.get()) == boss->iconPointFill()) ++n;
        return n;
    }
    float Segment(int i) const { return boss->SliderAt(i)->value(); }

    UI_BossProgress* boss = nullptr;
};

// Each point of the track instantiates two templates, so a strange count in a template is
// named and held instead of filling the memory.
TEST_F(BossProgressTest, AStrangePointCountIsNamedAndHeld) {
    json track = {{"name", "BossProgress"},
                  {"template", "UI/BossProgress"},
                  {"components", json::array({{{"type", "UI_BossProgress"}, {"_levelCount", 1000000000}}})}};
    BuildTrack(1, 0, track);
    EXPECT_EQ(boss->levelCount(), UI_BossProgress::MAX_LEVEL_COUNT);
    EXPECT_EQ(int(boss->points().size()), UI_BossProgress::MAX_LEVEL_COUNT);
    EXPECT_NE(Errors().find("_levelCount"), std::string::npos) << Errors();
}

// The position is the level's place in the boss cycle, whatever the bosses won: the boss
// point comes exactly at the levels where the level loader picks a boss map.
TEST_F(BossProgressTest, ThePositionIsTheLevelsPlaceInTheLoadersBossCycle) {
    struct Case {
        int level, bosses, position;
    };
    const Case cases[] = {{1, 0, 0},  {4, 0, 3},  {5, 0, 4},  {6, 1, 0},  {7, 1, 1},  {9, 1, 3},
                          {10, 1, 4}, {11, 2, 0}, {12, 2, 1}, {15, 2, 4}, {16, 3, 0}, {0, 0, 4}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        BuildTrack(c.level, c.bosses);
        EXPECT_EQ(boss->GetLevel(), c.position) << "level " << c.level;
        // Points before the position are filled; the boss point and last segment never are here.
        EXPECT_EQ(FilledPoints(), std::min(c.position, 4)) << "level " << c.level;
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(Segment(i), i < std::min(c.position, 4) ? 1.f : 0.f) << c.level << " " << i;
        EXPECT_EQ(UI_BossProgress::PointIcon(boss->points().back().get()), boss->iconBoss());
        if (c.level < 1) continue; // a damaged store: no map is due
        const engine::Template* bossMap = engine::Resources::LoadTemplate(BOSS_MAP);
        EXPECT_EQ(MVBehaviour::RESOURCESMANAGER->PeekMap() == bossMap, c.position == 4)
            << "level " << c.level;
    }
}

TEST_F(BossProgressTest, TheBossPointStandsOut) {
    BuildTrack(1, 0);
    ASSERT_EQ(boss->points().size(), 5u);
    ASSERT_EQ(boss->sliders().size(), 5u);
    engine::Transform* last = boss->points().back()->transform()->GetChild(0);
    engine::Transform* first = boss->points().front()->transform()->GetChild(0);
    EXPECT_FLOAT_EQ(last->localScale().x, 2 * first->localScale().x);
    EXPECT_FLOAT_EQ(last->localScale().z, 2 * first->localScale().z);
    EXPECT_FLOAT_EQ(last->localPosition().x, first->localPosition().x + 50);
}

TEST_F(BossProgressTest, AWinFillsOneSegmentThenItsPoint) {
    BuildTrack(1, 0);
    boss->ShowProgress(Game::States::Win);
    Seconds(0.5f);
    EXPECT_GT(Segment(0), 0.f);
    EXPECT_LT(Segment(0), 1.f);
    EXPECT_EQ(FilledPoints(), 0);
    Seconds(0.55f);
    EXPECT_FLOAT_EQ(Segment(0), 1.f);
    EXPECT_EQ(FilledPoints(), 1);
    EXPECT_FLOAT_EQ(Segment(1), 0.f);
    // Home again at the next level redraws from the stored values.
    engine::Prefs::SetInt("LEVEL1", 2);
    boss->ShowProgress(Game::States::Home);
    EXPECT_EQ(FilledPoints(), 1);
}

TEST_F(BossProgressTest, AWinAtTheBossKeepsTheBossIcon) {
    BuildTrack(5, 0);
    boss->ShowProgress(Game::States::Win);
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(Segment(4), 1.f);
    EXPECT_EQ(UI_BossProgress::PointIcon(boss->points().back().get()), boss->iconBoss());
    // A new cycle after the boss clears every point but the boss.
    engine::Prefs::SetInt("LEVEL1", 6);
    engine::Prefs::SetInt("BOSSLEVEL1", 1);
    boss->ShowProgress(Game::States::Home);
    EXPECT_EQ(FilledPoints(), 0);
    EXPECT_FLOAT_EQ(Segment(4), 0.f);
    EXPECT_EQ(UI_BossProgress::PointIcon(boss->points().back().get()), boss->iconBoss());
}

TEST_F(BossProgressTest, HiddenOnBossLevelsAndOffOnceTheNumberedLevelsRunOut) {
    BuildTrack(19, 3);
    int maps = MVBehaviour::RESOURCESMANAGER->numberMaps;
    ASSERT_EQ(maps, 20);
    boss->ShowProgress(false);
    EXPECT_FALSE(boss->transform()->GetChild(0)->gameObject()->activeSelf());
    boss->ShowProgress(true);
    EXPECT_TRUE(boss->gameObject()->activeSelf());

    engine::Prefs::SetInt("LEVEL1", maps);
    boss->ShowProgress(Game::States::Home);
    EXPECT_FALSE(boss->gameObject()->activeSelf());
    boss->ShowProgress(Game::States::Playing);
    boss->ShowProgress(true);
    EXPECT_FALSE(boss->gameObject()->activeSelf());
}

} // namespace
} // namespace unlocktest
