// The state machine on the real game scene: start-up, the cycle's transitions and their
// order, the level instance's contract, the screens' buttons and the kill counter.
#include <functional>
#include <set>

#include "FlowFixture.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Template.h"
#include "engine/core/Time.h"
#include "engine/platform/Services.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/StaticBatch.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/flow/Cam.h"
#include "game/flow/DataManager.h"
#include "game/flow/Map.h"
#include "game/flow/Menus.h"
#include "game/flow/ResourcesManager.h"

namespace flowtest {
namespace {

using Morvane::DataManager;
using Morvane::Game;
using Morvane::Map;
using States = Morvane::Game::States;

// Tests write their levels into the content folder and set stored values first, then call Boot,
// since the first level is chosen while the scene starts.
class GameFlowTest : public FlowFixture {
protected:
    // The game scene with the levels of `content` (one plain level by default), started.
    void Boot() {
        // A test that wrote its own first level keeps it; the plain one is only a default.
        if (!std::filesystem::exists(content.dir / "Maps" / "Map0.json")) content.WriteMap("Maps/Map0");
        content.CopyScene();
        UseStandIns();
        Boot({content.dir});
    }
    void Boot(std::vector<std::filesystem::path> roots) {
        UseContent(roots);
        engine::Debug::ClearCapture();
        scene = engine::InstantiateTemplate("Scenes/Game");
        ASSERT_NE(scene, nullptr) << ErrorsText();
        game = Game::Instance();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->menuHome && game->menuGame && game->menuLose && game->menuWin) << ErrorsText();
        data = game->dataManager();
        Step();
    }
    std::string LevelName() const { return game->map ? game->map->gameObject()->name : "<none>"; }
    // The template the current level was made from. It is kept after a loss, so that the same
    // level is replayed, and cleared by a win, so that a new one is picked.
    const engine::Template* LevelTemplate() const { return game->resourcesManager()->mapLast; }
    // Gives null both for a missing object and for an object without a button.
    engine::Button* ButtonNamed(const char* name) const {
        engine::GameObject* go = Find(name);
        return go ? go->GetComponent<engine::Button>() : nullptr;
    }

    TempContent content;
    engine::GameObject* scene = nullptr;
    Game* game = nullptr;
    DataManager* data = nullptr;
};

TEST_F(GameFlowTest, TheSceneLoadsCleanAndEntersHomeWithTheFirstLevel) {
    // Uses the real content and the real components, so an asset or type that fails to load shows
    // up as an error line.
    Boot({DINO_CONTENT_DIR, DINO_GENERATED_DIR});
    EXPECT_EQ(ErrorLines(), 0) << ErrorsText();
    // The subscribers of the scene were created after the state machine, so they heard Home.
    EXPECT_FALSE(game->cam()->isRigActive()) << "the camera heard the first state";
    EXPECT_GE(game->onStateChange.ListenerCount(), 2u) << "camera and level";
    EXPECT_EQ(game->state(), States::Home);
    EXPECT_EQ(Morvane::MVBehaviour::GAME.get(), game);
    EXPECT_NE(Morvane::MVBehaviour::DATAMANAGER.get(), nullptr);
    EXPECT_NE(Morvane::MVBehaviour::RESOURCESMANAGER.get(), nullptr);
    EXPECT_NE(Morvane::MVBehaviour::CAM.get(), nullptr);
    EXPECT_TRUE(game->menuHome->gameObject()->activeSelf());
    for (Morvane::AMenu* m : {(Morvane::AMenu*)game->menuGame.get(), (Morvane::AMenu*)game->menuLose.get(),
                              (Morvane::AMenu*)game->menuWin.get()})
        EXPECT_FALSE(m->gameObject()->activeSelf()) << m->gameObject()->name;
    ASSERT_TRUE(game->map);
    EXPECT_EQ(LevelName(), "Map0");
    EXPECT_EQ(game->map->transform()->parent(), game->transform());
    // The spawn group stays hidden at home; starting play switches it on.
    EXPECT_FALSE(game->map->toSpawnOnStart()->activeSelf());
    ASSERT_TRUE(game->map->playerMapSpawnPoint);
    EXPECT_EQ(game->map->playerMapSpawnPoint->gameObject()->name, "PlayerSpawnPoint");
    for (const char* name : {"bPlay", "bBack", "bRetry", "bNext", "bSpell1", "bSpell2"})
        EXPECT_NE(ButtonNamed(name), nullptr) << name;
    EXPECT_NE(world->Find("GameScene/Canvas/MenuGame/UIGame/KillCounter"), nullptr);
    engine::GameObject* player = Find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag, "Player");
}

// Fixes the order inside a win: listeners are called first, while the level number, the boss
// count, the map and its template are still the old ones and the win screen is hidden. Only then
// do the counters go up, from level 5 to 6 and from 2 bosses to 3, the screen appears and the
// template is cleared.
TEST_F(GameFlowTest, ListenersSeeTheOldLevelAndCountersOnAWinFromABossLevel) {
    for (int i = 0; i < 6; ++i)
        content.WriteMap("Maps/Map" + std::to_string(i));
    for (int i = 0; i < 5; ++i)
        content.WriteMap("Maps/Boss" + std::to_string(i), true);
    store.SetInt("LEVEL1", 5);
    store.SetInt("BOSSLEVEL1", 2);
    Boot();
    ASSERT_EQ(LevelName().rfind("Boss", 0), 0u) << LevelName();
    Map* bossLevel = game->map.get();

    // A snapshot taken inside the listener; reading the same values after the call would show only
    // the finished transition.
    struct Seen {
        States state;
        int level, bosses;
        Map* map;
        bool winShown;
        bool mapLastSet;
    };
    std::vector<Seen> seen;
    game->onStateChange.AddListener([&](States s) {
        seen.push_back({s, data->GetLevel(), data->BossLevel(), game->map.get(),
                        game->menuWin->gameObject()->activeSelf(), LevelTemplate() != nullptr});
    });
    game->SetState(States::Playing);
    Step(); // no enemies: won on the first frame of play
    ASSERT_EQ(game->state(), States::Win);
    // Exactly two notifications, Playing and Win, so index 1 below is the win.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].state, States::Win);
    EXPECT_EQ(seen[1].level, 5);
    EXPECT_EQ(seen[1].bosses, 2);
    EXPECT_EQ(seen[1].map, bossLevel);
    EXPECT_FALSE(seen[1].winShown);
    EXPECT_TRUE(seen[1].mapLastSet);
    EXPECT_EQ(data->GetLevel(), 6);
    EXPECT_EQ(data->BossLevel(), 3);
    EXPECT_TRUE(game->menuWin->gameObject()->activeSelf());
    EXPECT_EQ(LevelTemplate(), nullptr);

    game->SetState(States::Home);
    // Numbered levels count from 1 and their templates from 0, so level 6 loads Map5.
    EXPECT_EQ(LevelName(), "Map5");
}

TEST_F(GameFlowTest, LoseReplaysAFreshCopyOfTheSameLevelAndWinMovesOn) {
    for (int i = 0; i < 6; ++i)
        content.WriteMap("Maps/Map" + std::to_string(i));
    store.SetInt("LEVEL1", 40); // random maps from here
    Boot();
    // Random choice among six maps could hit the same one by luck, so the test compares the
    // template itself: a loss must keep it and must not draw again.
    const engine::Template* lost = LevelTemplate();
    // Held as a Ref, which turns false once its object is destroyed; a raw pointer could not show
    // that.
    engine::Ref<Map> before = game->map;
    game->SetState(States::Playing);
    game->Lose();
    EXPECT_EQ(game->state(), States::Lose);
    EXPECT_TRUE(game->menuLose->gameObject()->activeSelf());
    game->SetState(States::Home);
    // Destruction takes effect at the end of a frame, so one has to run before the old level is
    // checked.
    Step();
    EXPECT_EQ(LevelTemplate(), lost);
    EXPECT_NE(game->map, before);
    EXPECT_FALSE(before) << "the old level is destroyed at the end of the frame";
    EXPECT_EQ(data->GetLevel(), 40);

    game->SetState(States::Playing);
    // The plain level has no enemies, so a single frame of play wins it: 40 becomes 41.
    Step();
    EXPECT_EQ(game->state(), States::Win);
    EXPECT_EQ(data->GetLevel(), 41);
    EXPECT_EQ(data->BossLevel(), 0) << "not a boss level";
}

// The state machine, the store and the loader alone (no screens): a stored level below one
// is read as the first level, which loads, is won and advances.
TEST_F(GameFlowTest, StoredLevelsBelowOneStillGiveAPlayableCycle) {
    for (int i = 0; i < 3; ++i)
        content.WriteMap("Maps/Map" + std::to_string(i));
    UseContent({content.dir});
    for (int stored : {0, -4}) {
        SCOPED_TRACE(stored);
        Morvane::MVBehaviour::ResetSharedReferences();
        Game::ResetInstance();
        store.SetInt("LEVEL1", stored);
        world->BeginBatch();
        engine::GameObject* root = world->CreateGameObject("Flow" + std::to_string(stored));
        data = world->CreateGameObject("DataManager", root->transform())->AddComponent<DataManager>();
        world->CreateGameObject("ResourcesManager", root->transform())
            ->AddComponent<Morvane::ResourcesManager>();
        game = world->CreateGameObject("Game", root->transform())->AddComponent<Game>();
        world->EndBatch();
        Step();
        ASSERT_TRUE(game->map) << ErrorsText();
        game->SetState(States::Playing);
        Step();
        EXPECT_EQ(game->state(), States::Win);
        EXPECT_EQ(data->GetLevel(), 2);
        game->SetState(States::Home);
        Step();
        EXPECT_TRUE(game->map);
        EXPECT_EQ(ErrorLines(), 0) << ErrorsText();
        engine::Destroy(root);
        Step();
    }
}

TEST_F(GameFlowTest, EndingCallsOutsidePlayAndRepeatedStatesDoNothing) {
    Boot();
    int changes = 0;
    game->onStateChange.AddListener([&](States) { ++changes; });
    // Unlike Win and Lose, this call does count outside play, which is why the total below is 1;
    // the two ending calls must leave that total alone.
    game->AddAnEnemy();
    game->Win();
    game->Lose();
    EXPECT_EQ(game->state(), States::Home);
    EXPECT_EQ(game->maxEnemy(), 1) << "no counter change";
    EXPECT_EQ(data->GetLevel(), 1);
    engine::Ref<Map> level = game->map;
    // Setting the state it is already in must neither notify the listeners nor replace the level,
    // although entering Home from another state does create one.
    game->SetState(States::Home);
    Step();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(game->map, level) << "home again does not re-create the level";
    EXPECT_TRUE(level);
}

// Pins what the level counts at start. Enemies in the spawn group are included although the group
// is hidden afterwards, but an enemy that is inactive itself is left out. The egg list holds only
// the egg outside the group.
TEST_F(GameFlowTest, TheLevelCountsItsEnemiesAndEggsAndIsWonWhenTheyAreGone) {
    // One enemy and one egg inside the spawn group, one of each outside, one inactive enemy.
    content.Write("Maps/Map0", R"({"name": "Map0", "components": [{"type": "Map"}], "children": [
        {"name": "PlayerSpawnPoint"},
        {"name": "ToSpawn", "children": [{"name": "Hidden", "components": [{"type": "EnemyDino"}]},
                                          {"name": "HiddenEgg", "components": [{"type": "Egg"}]}]},
        {"name": "Outside", "components": [{"type": "EnemyDino"}]},
        {"name": "Sleeper", "active": false, "components": [{"type": "EnemyDino"}]},
        {"name": "Egg", "components": [{"type": "Egg"}]}]})");
    Boot();
    Map* level = game->map.get();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->tabEnemy().size(), 2u) << "the hidden one is counted, the inactive one is not";
    EXPECT_EQ(level->tabEnemy()[0]->name, "Hidden");
    ASSERT_EQ(level->eggList.size(), 1u);
    EXPECT_EQ(level->eggList[0].GetObject(), Find("Egg")->GetComponent<Egg>());

    game->SetState(States::Playing);
    // Play has switched the spawn group on, so its enemy is now active.
    EXPECT_TRUE(Find("Hidden")->activeInHierarchy());
    Step(3);
    EXPECT_EQ(game->state(), States::Playing);
    engine::Destroy(Find("Hidden"));
    Step(2);
    EXPECT_EQ(game->state(), States::Playing);
    engine::Destroy(Find("Outside"));
    Step(); // the object goes at the end of this frame; the level sees it on the next
    Step();
    // The uncounted Sleeper does not hold up the win, and neither do the eggs, which this test
    // never destroys.
    EXPECT_EQ(game->state(), States::Win);
    Step(3);
    EXPECT_EQ(game->state(), States::Win) << "further frames change nothing";
    // One win adds one level, 1 to 2, however many frames follow in the Win state.
    EXPECT_EQ(data->GetLevel(), 2);
}

// The props round the spawn point would crowd the stand on the home screen: hidden there,
// drawn in every other state, and kept out of the merged scenery that could not hide them.
TEST_F(GameFlowTest, PropsRoundTheSpawnPointAreHiddenOnlyOnTheHomeScreen) {
    content.Write("Maps/Map0", R"({"name": "Map0", "components": [{"type": "Map", "standClearance": 9}],
        "children": [
        {"name": "PlayerSpawnPoint", "position": [10, 0, 10]},
        {"name": "ToSpawn"},
        {"name": "Props", "children": [
            {"name": "Near", "position": [13, 0, 12], "components": [{"type": "MeshRenderer"}]},
            {"name": "Rim", "position": [10, 0, 18.9], "children": [{"name": "Model",
                "components": [{"type": "MeshRenderer"}]}]},
            {"name": "Far", "position": [10, 0, 19.2], "components": [{"type": "MeshRenderer"}]}]}]})");
    Boot();
    Step(); // the scenery merges on the level's second frame
    auto shown = [&](const char* name) {
        return Find(name)->GetComponent<engine::MeshRenderer>()->enabled();
    };
    auto* batch = Find("Props")->GetComponent<engine::StaticBatch>();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->mergedRenderers(), 1u) << "only the far prop is merged";
    EXPECT_EQ(game->map->nearStand().size(), 2u);
    struct Case {
        States state;
        bool nearShown;
    } cases[] = {{States::Home, false}, {States::Playing, true}, {States::Lose, true}};
    for (const Case& c : cases) {
        if (game->state() != c.state) game->SetState(c.state);
        Step();
        EXPECT_EQ(shown("Near"), c.nearShown) << Game::StateName(c.state);
        EXPECT_EQ(shown("Model"), c.nearShown) << Game::StateName(c.state);
        EXPECT_FALSE(shown("Far")) << "drawn by the merged mesh";
    }
    game->SetState(States::Home); // a fresh copy of the level
    Step();
    EXPECT_FALSE(shown("Near"));
    EXPECT_FALSE(shown("Model"));
}

// Each kind of damage must leave a message with the given text and still bring up the home screen.
TEST_F(GameFlowTest, BrokenOrMissingLevelsAreReportedAndHomeStillShows) {
    struct Case {
        const char* name;
        const char* text; // null: no map at all
        const char* message;
    } cases[] = {
        {"missing", nullptr, "Maps/Map0"},
        {"broken JSON", "{\"name\": \"Map0\", \"children\": [", "Map0.json"},
        {"no Map component", R"({"name": "Map0", "children": [{"name": "ToSpawn"}]})",
         "has no Map component"},
        {"no spawn group", R"({"name": "Map0", "components": [{"type": "Map"}]})", "'ToSpawn'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt by hand for each case, so the world, the store and the shared
        // references start fresh and one damaged level cannot affect the next.
        TearDown();
        SetUp();
        TempContent broken;
        if (c.text) broken.Write("Maps/Map0", c.text);
        broken.CopyScene();
        Boot({broken.dir});
        EXPECT_EQ(game->state(), States::Home);
        EXPECT_TRUE(game->menuHome->gameObject()->activeSelf());
        EXPECT_TRUE(engine::Debug::Contains(c.message)) << ErrorsText();
        EXPECT_GT(ErrorLines(), 0);
        // Runs a whole round with no usable level behind it; nothing is asserted, as the point is
        // that the cycle survives it.
        game->SetState(States::Playing);
        Step(2);
        game->SetState(States::Home);
        Step(2);
    }
}

// No frame runs in this test on purpose: the level has no enemies, so one frame of play would win
// it and end the count.
TEST_F(GameFlowTest, TheKillCounterFollowsTheCountsAndResetsWhenTheGameScreenShows) {
    Boot();
    game->AddAnEnemy(); // counted before play: dropped when the game screen shows
    game->SetState(States::Playing);
    engine::Text* counter = game->menuGame->textKills();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(game->maxEnemy(), 0);
    for (int i = 0; i < 7; ++i)
        game->AddAnEnemy();
    for (int i = 0; i < 3; ++i)
        game->MobHaveBeenKilled();
    // Kills come first and the total second: three of seven.
    EXPECT_EQ(counter->text, "3/7");
    // Writes the label from its arguments and not from the game's own counts, which are still 3
    // and 7.
    game->menuGame->UpdateUIKills(0, 0);
    EXPECT_EQ(counter->text, "0/0");
}

TEST_F(GameFlowTest, TheCanopyShowsOnlyWhileALevelThatAsksForItIsPlayed) {
    content.Write("Maps/Map0", R"({"name": "Map0", "components": [{"type": "Map", "canopy": true}],
        "children": [{"name": "PlayerSpawnPoint"}, {"name": "ToSpawn"},
                     {"name": "Foe", "components": [{"type": "EnemyDino"}]}]})");
    content.WriteMapWithFoe("Maps/Map1");
    Boot();
    engine::GameObject* canopy = Find("Canopy");
    ASSERT_NE(canopy, nullptr);
    ASSERT_EQ(game->menuGame->canopy.get(), canopy);
    auto* graphic = canopy->GetComponent<engine::Graphic>();
    ASSERT_NE(graphic, nullptr);
    EXPECT_FALSE(graphic->raycastTarget) << "takes no touches from the play view";
    struct Case {
        States state;
        const char* level;
        bool shown;
    } cases[] = {{States::Home, "Map0", false},    {States::Playing, "Map0", true},
                 {States::Win, "Map0", false},     {States::Home, "Map1", false},
                 {States::Playing, "Map1", false}, {States::Lose, "Map1", false}};
    for (const Case& c : cases) {
        game->SetState(c.state);
        Step(2);
        ASSERT_EQ(LevelName(), c.level) << Game::StateName(c.state);
        EXPECT_EQ(canopy->activeInHierarchy(), c.shown) << Game::StateName(c.state) << " on " << c.level;
    }
}

TEST_F(GameFlowTest, EveryReturnButtonGoesHomeAtOnceWithoutAdvertising) {
    content.WriteMapWithFoe("Maps/Map0");
    Boot();
    struct Case {
        const char* button;
        std::function<void(Game*)> end;
    } cases[] = {// Back in play opens the pause panel, whose quit goes home.
                 {"bQuit",
                  [](Game* g) {
                      g->menuGame->Pause();
                      ASSERT_EQ(engine::Time::timeScale(), 0);
                  }},
                 {"bRetry", [](Game* g) { g->Lose(); }},
                 {"bNext", [](Game* g) { g->Win(); }}};
    for (const Case& c : cases) {
        game->SetState(States::Playing);
        if (c.end) c.end(game);
        // The screen's start step wires its button; the win screen may first animate its
        // unlock progress before it offers the button.
        engine::Button* b = nullptr;
        for (int frame = 0; frame < 600 && !b; ++frame) {
            Step();
            for (engine::Button* candidate : world->FindObjectsOfType<engine::Button>())
                if (candidate->gameObject()->name == c.button ||
                    (std::string_view(c.button) == "bNext" &&
                     (candidate->gameObject()->name == "bLose" || candidate->gameObject()->name == "bClaim")))
                    b = candidate; // the unlock screen offers "leave it" or "claim" instead of next
        }
        ASSERT_NE(b, nullptr) << c.button << " on " << Game::StateName(game->state()) << "\n" << ErrorsText();
        EXPECT_TRUE(b->Click()) << c.button;
        EXPECT_EQ(game->state(), States::Home) << c.button;
        EXPECT_EQ(engine::Time::timeScale(), 1) << c.button;
    }
}

TEST_F(GameFlowTest, TheAssemblyPanelSwitchLeavesTheBonusMenuAlone) {
    Boot();
    auto* home = game->menuHome.get();
    ASSERT_TRUE(home->customMenu);
    ASSERT_TRUE(home->bPlay);
    // Hidden first, so that the second call has something to show.
    home->DisplayCustom(false);
    EXPECT_FALSE(home->customMenu->activeSelf());
    home->DisplayCustom(true);
    EXPECT_TRUE(home->customMenu->activeSelf());
    home->EnablePlay(false);
    EXPECT_FALSE(home->bPlay->interactable);
}

TEST_F(GameFlowTest, TheHomeScreenShowsTheNoConnectionNoticeWhileOffline) {
    Boot();
    // The service lives on this test's stack and is registered by address, so it has to be
    // unregistered before the test returns.
    engine::LocalConnectivityService network;
    engine::Services::SetConnectivity(&network);
    engine::GameObject* notice = game->menuHome->noConnection.get();
    ASSERT_NE(notice, nullptr);
    Step();
    EXPECT_FALSE(notice->activeSelf());
    network.SetOnline(false);
    // The notice is brought up to date by a frame, not by SetOnline itself, so each change is
    // followed by one.
    Step();
    EXPECT_TRUE(notice->activeSelf());
    network.SetOnline(true);
    Step();
    EXPECT_FALSE(notice->activeSelf());
    engine::Services::SetConnectivity(nullptr);
}

// The arenas come from the level designers: each numbered and boss template must keep the
// contract the level instance relies on.
TEST_F(GameFlowTest, EveryShippedLevelTemplateHasTheLevelContract) {
    UseContent({DINO_CONTENT_DIR});
    int count = Morvane::ResourcesManager::GetCount("Maps/", "Map");
    EXPECT_GE(count, 2);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back("Maps/Map" + std::to_string(i));
    for (const std::string& p : engine::Resources::ListFolder("Maps", {".json"}))
        if (p.rfind("Maps/Boss", 0) == 0) paths.push_back(p);
    for (const std::string& path : paths) {
        const engine::Template* t = engine::Resources::LoadTemplate(path);
        ASSERT_NE(t, nullptr) << path << "\n" << ErrorsText();
        const auto& root = t->root;
        bool hasMap = false, boss = false, canopy = false, jungle = false;
        for (const auto& c : root.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "Map") {
                hasMap = true;
                boss = c.value("isBoss", false);
                canopy = c.value("canopy", false);
            }
            if (c.value("type", "") == "Environment") jungle = c.value("groundCover", "") == "Cover/Jungle";
        }
        EXPECT_TRUE(hasMap) << path;
        EXPECT_EQ(boss, path.rfind("Maps/Boss", 0) == 0) << path;
        EXPECT_EQ(canopy, jungle) << path
                                  << ": the jungle's levels, and only they, hang leaves over the view";
        std::set<std::string> children;
        for (const auto& ch : root.value("children", nlohmann::json::array()))
            children.insert(ch.value("name", ""));
        EXPECT_TRUE(children.count("ToSpawn")) << path;
        EXPECT_TRUE(children.count("PlayerSpawnPoint")) << path;
    }
}

} // namespace
} // namespace flowtest
