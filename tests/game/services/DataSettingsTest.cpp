// The frame's counters and milestones, the hub's game hooks and the settings panel.
#include "ServicesFixture.h"

#include <climits>

#include "engine/render/RenderComponents.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/feel/Feel.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVConfig.h"
#include "game/services/MVDataManager.h"
#include "game/services/MvTranslatedText.h"
#include "game/services/SettingManager.h"
#include "game/services/SoundManager.h"
#include "game/services/VibrationManager.h"

namespace Morvane::testing {

using DataSettingsTest = ServicesFixture;

// The install counts as fresh because SetUp gives the preferences an in-memory store, and the test
// writes nothing to it before making the hub.
TEST_F(DataSettingsTest, FreshInstallHasEverythingOnAndStoresTheFirstLaunch) {
    MakeHub();
    MVDataManager* data = hub->GetDataManager();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->GetSoundEffect());
    EXPECT_TRUE(data->GetSoundMusic());
    EXPECT_TRUE(data->GetVibration());
    // The getters answer true from a default and do not write it back, so a missing key means
    // "on".
    EXPECT_FALSE(engine::Prefs::HasKey("SOUNDEFFECT1"));
    EXPECT_EQ(data->GetLanguage(), "EN");
    EXPECT_TRUE(engine::Prefs::HasKey("TIMESTAMP1"));
    // A difference of 1 is accepted because the clock may tick over between storing the time and
    // reading it.
    EXPECT_LE(data->GetDiffTimestamp(), 1);
    // The hub's first frame counts the launch.
    EXPECT_EQ(engine::Prefs::GetInt("MV_PLAYER_LAUNCH_COUNT1", -1), 1);
    EXPECT_TRUE(hub->IsFirstTimeAppLaunched());
}

TEST_F(DataSettingsTest, TheTwentiethLaunchIsReportedOnce) {
    // The hub adds one to the stored count before comparing: 18 becomes 19 and is silent, 19
    // becomes 20 and is reported, 20 becomes 21 and is silent. The test is for equality, so later
    // launches do not repeat the event.
    struct Case {
        int storedLaunches;
        int reported;
    } cases[] = {{18, 0}, {19, 1}, {20, 0}};
    for (const Case& c : cases) {
        engine::Prefs::SetInt("MV_PLAYER_LAUNCH_COUNT1", c.storedLaunches);
        // The event file is shared by the three passes, so each one compares with the count it
        // found.
        int before = CountEvents("attribution.jsonl", "20_launches");
        MakeHub();
        Step(0.1f, 2); // the attribution service starts with the ads mediation
        EXPECT_EQ(CountEvents("attribution.jsonl", "20_launches") - before, c.reported) << c.storedLaunches;
        EXPECT_FALSE(hub->IsFirstTimeAppLaunched());
        // The hub goes at once, not at the end of a frame, because the next pass makes another.
        // The shared pointers outlive the object and are cleared by hand, which brings them back
        // to the state SetUp leaves.
        engine::DestroyImmediate(hub->gameObject());
        MVManager::instance = nullptr;
        BaseManager::MVMANAGER = nullptr;
        MVBehaviour::ResetSharedReferences();
    }
}

// Stored counters at the ends of the int range: launching and playing count on without
// overflowing, and the time since the first launch stays in range.
TEST_F(DataSettingsTest, CountersAtTheirLimitStayThere) {
    for (const char* key : {"MV_PLAYER_LAUNCH_COUNT1", "MV_PLAYER_GAME_COUNT1", "LEVEL_PLAYED1", "LEVEL_WON1",
                            "INTERSTITIALS_NB1", "REWARDEDS_NB1"})
        engine::Prefs::SetInt(key, INT_MAX);
    engine::Prefs::SetInt("TIMESTAMP1", INT_MIN);
    MakeHub();
    MVDataManager* data = hub->GetDataManager();
    ASSERT_NE(data, nullptr);
    data->IncrementPlayerGameCount();
    data->IncrementLevelPlayed(true);
    data->IncrementInterstitialsNb();
    data->IncrementRewardedsNb();
    EXPECT_EQ(data->GetPlayerLaunchCount(), INT_MAX);
    EXPECT_EQ(data->GetPlayerGameCount(), INT_MAX);
    EXPECT_EQ(data->GetLevelPlayed(), INT_MAX);
    EXPECT_EQ(data->GetLevelWon(), INT_MAX);
    EXPECT_EQ(data->GetInterstitialsNb(), INT_MAX);
    EXPECT_EQ(data->GetRewardedsNb(), INT_MAX);
    EXPECT_EQ(data->GetDiffTimestamp(), INT_MAX);
}

TEST_F(DataSettingsTest, MilestonesAreReportedOncePerValue) {
    MakeHub();
    MVDataManager* data = hub->GetDataManager();
    // Odd games are won, so 1, 3 and 5 give three wins out of six games played.
    for (int game = 1; game <= 6; ++game) {
        hub->OnGameStarted(game);
        hub->OnGameFinished(game % 2 == 1, 0.f);
    }
    EXPECT_EQ(data->GetLevelPlayed(), 6);
    EXPECT_EQ(data->GetLevelWon(), 3);
    EXPECT_EQ(data->GetPlayerGameCount(), 6);
    // Milestones fire on chosen values only: 1 and 5 games played but not 6, level 3 reached but
    // not 2. The finished event has no such filter and comes six times.
    struct Case {
        const char* event;
        int count;
    } cases[] = {
        {"mv_1_level_played", 1},  {"mv_5_level_played", 1},  {"mv_6_level_played", 0},
        {"mv_3_level_reached", 1}, {"mv_2_level_reached", 0}, {"mv_level_finished", 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountEvents("analytics.jsonl", c.event), c.count) << c.event;
    // The fifth game is reported to attribution as well as to analytics, under a name without the
    // prefix.
    EXPECT_EQ(CountEvents("attribution.jsonl", "5_level_played"), 1);
    EXPECT_EQ(CountEvents("attribution.jsonl", "6_level_played"), 0);
    EXPECT_EQ(CountEvents("analytics.jsonl", "mv_game_finished"), 6);
}

TEST_F(DataSettingsTest, GameHooksIgnoreUnbalancedCalls) {
    MakeHub();
    MVDataManager* data = hub->GetDataManager();
    // A finish counts only while a game is open, so this win changes nothing.
    hub->OnGameFinished(true, 0.f); // no game started
    EXPECT_EQ(data->GetLevelPlayed(), 0);
    hub->OnGameStarted(1);
    hub->OnGameStarted(1); // already started
    // The second start is dropped, so the game count stays at 1 and a single finish closes the
    // game.
    EXPECT_EQ(data->GetPlayerGameCount(), 1);
    hub->OnGameFinished(false, 0.f);
    EXPECT_EQ(data->GetLevelPlayed(), 1);
    EXPECT_EQ(data->GetLevelWon(), 0);
    // The game was already closed as lost. This late win must not add a second play or turn the
    // loss into a win.
    hub->OnGameFinished(true, 0.f);
    EXPECT_EQ(data->GetLevelPlayed(), 1);
    // The older entry points reach the same hooks.
    hub->GameStart(2);
    hub->GameFinish(2, true);
    EXPECT_EQ(data->GetLevelPlayed(), 2);
    EXPECT_EQ(data->GetLevelWon(), 1);
}

TEST_F(DataSettingsTest, SettingButtonsToggleTheStoredSettings) {
    MakeHub();
    SettingManager* settings = hub->GetSettingManager();
    ASSERT_NE(settings, nullptr);
    settings->Show();
    Step();
    struct Case {
        engine::Button* button;
        const char* key;
    } cases[] = {
        {settings->bSoundEffect.get(), "SOUNDEFFECT1"},
        {settings->bSoundMusic.get(), "SOUNDMUSIC1"},
        {settings->bVibration.get(), "VIBRATION1"},
        {settings->bShake.get(), "SHAKE"}, // the feedback layer's own key, unversioned
    };
    // Each setting's switch: a green track, the knob to the right and "On" when on; grey, the
    // knob to the left and "Off" when off.
    auto expectSwitch = [](engine::Button* b, bool on, const char* key) {
        engine::Transform* sw = b->transform()->Find("Switch");
        ASSERT_NE(sw, nullptr) << key;
        EXPECT_EQ(sw->gameObject()->GetComponent<engine::Image>()->color,
                  on ? SettingManager::SWITCH_ON : SettingManager::SWITCH_OFF)
            << key;
        float knob =
            sw->Find("Knob")->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition.x;
        EXPECT_EQ(knob > 0, on) << key;
        auto* state = b->transform()->Find("State")->gameObject()->GetComponent<MvTranslatedText>();
        EXPECT_EQ(state->key, on ? "ON" : "OFF") << key;
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr) << c.key;
        expectSwitch(c.button, true, c.key);
        ASSERT_TRUE(c.button->Click()) << c.key;
        EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), 0) << c.key;
        expectSwitch(c.button, false, c.key);
        ASSERT_TRUE(c.button->Click()) << c.key;
        EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), 1) << c.key;
        expectSwitch(c.button, true, c.key);
    }
    // Switching vibration back on vibrated once (off: nothing plays).
    EXPECT_EQ(hub->GetVibrationManager()->playedCount(), 1);
    ASSERT_TRUE(settings->bClose->Click());
    EXPECT_FALSE(settings->content->activeSelf());
}

TEST_F(DataSettingsTest, TheShakeSwitchTurnsTheCameraShakeOfHitsOffAndOn) {
    MakeHub();
    engine::GameObject* camGo = world->CreateGameObject("Camera");
    camGo->tag = "MainCamera";
    auto* camera = camGo->AddComponent<engine::Camera>();
    engine::GameObject* canvas = world->CreateGameObject("Canvas");
    canvas->AddComponent<engine::RectTransform>()->Stretch();
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* layer = world->CreateGameObject("Feel", canvas->transform());
    layer->AddComponent<engine::RectTransform>()->Stretch();
    Feel* feel = layer->AddComponent<Feel>();
    SettingManager* settings = hub->GetSettingManager();
    settings->Show();
    Step();
    // A heavy hit after each press, once the last one's shake has died away.
    struct Case {
        bool shakes;
        int stored;
    } cases[] = {{false, 0}, {true, 1}, {false, 0}};
    for (const Case& c : cases) {
        Step(1.f / 60.f, 90);
        ASSERT_EQ(feel->shakeStrength(), 0.f);
        ASSERT_TRUE(settings->bShake->Click());
        EXPECT_EQ(engine::Prefs::GetInt("SHAKE", -1), c.stored);
        Feel::Hit({{0, 1, 0}, 80, FeelSide::Own});
        Step();
        EXPECT_EQ(feel->shakeStrength() > 0, c.shakes) << c.stored;
        EXPECT_EQ(glm::length(camera->shake) > 0, c.shakes) << c.stored;
        EXPECT_EQ(feel->lastNumber(), "80") << "the damage numbers stay either way";
    }
}

TEST_F(DataSettingsTest, MusicToggleStopsAndResumesThePlayingMusic) {
    WriteClip("Sounds/Musics/Theme");
    MakeHub();
    SoundManager* sound = hub->GetSoundManager();
    sound->PlayMusic("Theme", 0.5f);
    ASSERT_NE(sound->musicSource(), nullptr);
    EXPECT_TRUE(sound->musicSource()->isPlaying());
    SettingManager* settings = hub->GetSettingManager();
    settings->Show();
    // The click pauses the source and does not stop it, so the second click can resume the same
    // track.
    ASSERT_TRUE(settings->bSoundMusic->Click());
    EXPECT_TRUE(sound->musicSource()->isPaused());
    sound->UnPauseMusic(); // not allowed while the setting is off
    EXPECT_TRUE(sound->musicSource()->isPaused());
    ASSERT_TRUE(settings->bSoundMusic->Click());
    EXPECT_TRUE(sound->musicSource()->isPlaying());
}

TEST_F(DataSettingsTest, SwitchedOffServicesHideTheirButtons) {
    // The switches are set before MakeHub, and the buttons are checked without calling Show: they
    // are hidden by the end of the hub's first frame.
    MVConfig::Current().useVibration = false;
    MVConfig::Current().useMusic = false;
    MakeHub();
    SettingManager* settings = hub->GetSettingManager();
    EXPECT_TRUE(settings->bSoundEffect->gameObject()->activeSelf());
    EXPECT_FALSE(settings->bSoundMusic->gameObject()->activeSelf());
    EXPECT_FALSE(settings->bVibration->gameObject()->activeSelf());
    // One of the three setting buttons is still in use, so the object that holds them stays
    // active.
    EXPECT_TRUE(settings->panelBts->activeSelf());
}

TEST_F(DataSettingsTest, LanguageButtonSwitchesAndStoresTheLanguage) {
    ASSERT_GE(platform->translation().LanguageCount(), 2);
    MakeHub();
    SettingManager* settings = hub->GetSettingManager();
    settings->Show();
    Step();
    ASSERT_TRUE(settings->bLang->gameObject()->activeSelf());
    auto* label = settings->bLang->gameObject()->GetComponentInChildren<engine::Text>();
    // The flag and the language's own name; a press goes to the next language.
    const std::vector<engine::Language>& languages = platform->translation().languages();
    EXPECT_EQ(label->text, "English");
    engine::GameObject* title = world->Find("MVManager/SettingsPanel/Content/Window/Header/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->text, "Settings");
    ASSERT_TRUE(settings->bLang->Click());
    const engine::Language& next = languages[1];
    EXPECT_EQ(platform->translation().currentLanguage(), next.code);
    EXPECT_EQ(label->text, next.name);
    EXPECT_EQ(title->GetComponent<engine::Text>()->text, next.texts.at("SETTINGS"));
    EXPECT_NE(next.texts.at("SETTINGS"), "Settings");
    EXPECT_EQ(engine::Prefs::GetString("LANGUAGE1"), next.code);
}

TEST_F(DataSettingsTest, VersionLabelDoublePressOpensTheDebuggingScreen) {
    // The sample is stored before the hub exists, because the version label is checked right after
    // MakeHub and has to end in "(B)".
    engine::Prefs::SetString("MV_PLAYER_SAMPLE1", "B");
    MakeHub();
    SettingManager* settings = hub->GetSettingManager();
    EXPECT_EQ(settings->tVersion->text, "v" + MVConfig::Current().versionLabel + "  sdk1.43.1 (B)");
    settings->Show();
    // A gap of 0.2 s counts as a double press and 0.4 s does not, so the limit lies between the
    // two.
    struct Case {
        int tenths; // the gap between the two presses
        int opened;
    } cases[] = {{2, 1}, {4, 0}};
    for (const Case& c : cases) {
        // One second passes first, so the last press of the previous case cannot pair up with the
        // first press of this one.
        Step(0.25f, 4); // far from any earlier press
        int before = settings->debuggerOpenCount();
        settings->bVersion->Click();
        Step(0.1f, c.tenths);
        settings->bVersion->Click();
        EXPECT_EQ(settings->debuggerOpenCount() - before, c.opened) << c.tenths;
    }
    // Only the first case opened the screen, and the ads service saw that same single request.
    EXPECT_EQ(platform->ads().debuggerShownCount(), 1);
}

} // namespace Morvane::testing
