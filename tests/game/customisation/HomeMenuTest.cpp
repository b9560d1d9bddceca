// The home menu: the stats a body gives, the delayed start that copies the stand dinosaur
// into the level, the stand at the level's spawn point and the play button's state, on the
// real game scene.
#include <fstream>
#include <functional>

#include "CustomFixture.h"
#include "engine/input/Input.h"
#include "engine/render/Effects.h"
#include "engine/ui/Selectable.h"
#include "game/combat/Player.h"
#include "game/customisation/DinoPositionInCustom.h"
#include "game/customisation/StandMeshes.h"
#include "game/customisation/StandStage.h"
#include "game/customisation/StandTurn.h"
#include "game/flow/Map.h"
#include "game/flow/Menus.h"
#include "game/services/MvTranslatedText.h"
#include "game/widgets/VisualMotion.h"

namespace customtest {
namespace {

using States = Game::States;
using StateMenu = UIMenuManager::StateMenu;

class HomeMenuTest : public CustomFixture {
protected:
    // The game scene with the catalogues, the home menu and the assembly panel in place.
    // The real game scene, which carries the home menu, the catalogues and the assembly panel.
    void BootGame() {
        scene = engine::InstantiateTemplate("Scenes/Game");
        ASSERT_NE(scene, nullptr) << Errors();
        game = Game::Instance();
        engine::GameObject* playerObject = world->Find("GameScene/MenuManager/Gameplay/Player");
        ASSERT_NE(playerObject, nullptr);
        player = playerObject->GetComponent<Player>();
        ASSERT_NE(player, nullptr);
        menu = world->Find("GameScene/MenuManager")->GetComponent<UIMenuManager>();
        ASSERT_NE(menu, nullptr);
        engine::GameObject* panel = world->Find("GameScene/Canvas/MenuHome/CustomMenu");
        ASSERT_NE(panel, nullptr) << Errors();
        custom = panel->GetComponent<UICustomisation>();
        ASSERT_NE(custom, nullptr);
        stats = panel->transform()->Find("Stats")->gameObject()->GetComponent<StatsUi>();
        Step(2);
        ASSERT_EQ(game->state(), States::Home);
    }
    bool PlayInteractable() const { return game->menuHome->bPlay->interactable; }

    engine::GameObject* scene = nullptr;
    Game* game = nullptr;
    Player* player = nullptr;
    StatsUi* stats = nullptr;
};

TEST_F(HomeMenuTest, EachBodyGivesItsScaledStatsAndSliders) {
    BuildHome();
    StatsUi* panel = custom->gameObject()->transform()->Find("Stats")->gameObject()->GetComponent<StatsUi>();
    struct Row {
        int key;
        float life, damage, speed;
        float sliders[3];
    } rows[] = {
        {1000, 180, 1.5f, 28, {0.4f, 0.4f, 0.9f}},        {1001, 300, 1.5f, 20, {0.9f, 0.4f, 0.4f}},
        {1002, 180, 1.875f, 20, {0.4f, 0.9f, 0.4f}},      {1003, 180, 1.6875f, 24, {0.4f, 0.65f, 0.65f}},
        {1004, 240, 1.6875f, 20, {0.65f, 0.65f, 0.4f}},   {1005, 240, 1.5f, 24, {0.65f, 0.4f, 0.65f}},
        {1006, 255, 1.95f, 25.6f, {0.85f, 0.85f, 0.85f}},
    };
    for (const Row& r : rows) {
        menu->AdaptStats(r.key);
        EXPECT_FLOAT_EQ(menu->life(), r.life) << r.key;
        EXPECT_FLOAT_EQ(menu->damageMul(), r.damage) << r.key;
        EXPECT_FLOAT_EQ(menu->speed(), r.speed) << r.key;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(panel->slider(i)->value(), r.sliders[i]) << r.key << " " << i;
    }
    // A body without a preset: base values scaled, sliders left as they were.
    menu->AdaptStats(7);
    EXPECT_FLOAT_EQ(menu->life(), 180);
    EXPECT_FLOAT_EQ(menu->damageMul(), 1.5f);
    EXPECT_FLOAT_EQ(menu->speed(), 20);
    EXPECT_FLOAT_EQ(panel->slider(0)->value(), 0.85f);
    // Without a stats panel nothing is computed.
    menu->SetStatsUI(nullptr);
    menu->AdaptStats(1001);
    EXPECT_FLOAT_EQ(menu->life(), 180);
}

TEST_F(HomeMenuTest, ABodyWithoutAnimatorIsStillReplaced) {
    BuildHome();
    auto dir = std::filesystem::temp_directory_path() / ("dino_body_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "T");
    std::ofstream(dir / "T" / "Plain.json") << R"({"name": "Plain"})";
    std::ofstream(dir / "T" / "Record.json") << R"({"_key": 7, "_part": "Body", "_prefab": "T/Plain"})";
    engine::Resources::SetRoots({DINO_CONTENT_DIR, dir});
    CustomPartData record;
    ASSERT_TRUE(engine::Resources::LoadData("T/Record", record));
    for (int i = 0; i < 3; ++i) {
        menu->ChangeBody(record);
        Step();
    }
    std::filesystem::remove_all(dir);
    ASSERT_EQ(menu->GetCurrentDino()->transform()->childCount(), 1);
    EXPECT_EQ(menu->GetCurrentDino()->transform()->GetChild(0)->gameObject()->name, "Plain");
    EXPECT_FLOAT_EQ(menu->life(), 180) << "a body without a preset";
}

TEST_F(HomeMenuTest, PlayStartsTheGameATenthOfASecondLaterWithTheBodysStats) {
    BootGame();
    Part(1006)->SetIsUnlocked(true);
    custom->ChangeBody(-1); // wraps to the last body, 1006
    Step();
    ASSERT_EQ(custom->ChosenPart(UICustomisation::SLOT_BODY)->Key(), 1006);
    std::vector<States> seen;
    game->onStateChange.AddListener([&](States s) { seen.push_back(s); });
    menu->ChangeState(int(StateMenu::GAME));
    Step(3); // 0.05 s
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(game->playerDino);
    Step(4); // past 0.1 s
    ASSERT_FALSE(seen.empty()) << Errors();
    EXPECT_EQ(seen.front(), States::Playing);
    ASSERT_TRUE(game->playerDino);
    engine::GameObject* look = game->playerDino.get();
    const engine::Ref<engine::GameObject> firstLook = look;
    EXPECT_EQ(look->name.rfind("Dinosaur", 0), 0u) << look->name;
    EXPECT_NE(look->GetComponentInChildren<engine::Animator>(), nullptr);
    EXPECT_EQ(look->transform()->GetChild(0)->gameObject()->name, "Body1006");
    EXPECT_FALSE(menu->GetCurrentDino()->activeSelf());
    EXPECT_TRUE(menu->gameplay()->activeSelf());
    EXPECT_EQ(menu->currentState(), StateMenu::GAME);
    EXPECT_FLOAT_EQ(player->MaxHp(), 255);
    EXPECT_FLOAT_EQ(player->DamageMul(), 1.95f);
    EXPECT_FLOAT_EQ(player->Speed(), 25.6f);
    EXPECT_EQ(player->CurrentSpells(),
              (std::vector<engine::AssetPath>{{"Spells/Spell1"}, {"Spells/Spell2"}}));

    // Back home: the stand shows again; the next game replaces the previous look.
    game->SetState(States::Home);
    Step();
    EXPECT_EQ(menu->currentState(), StateMenu::DINO_PICK);
    EXPECT_TRUE(menu->GetCurrentDino()->activeSelf());
    EXPECT_FALSE(menu->gameplay()->activeSelf());
    menu->ChangeState(StateMenu::GAME);
    Step(8);
    EXPECT_FALSE(firstLook) << "the previous look is destroyed";
    EXPECT_TRUE(game->playerDino);
}

TEST_F(HomeMenuTest, TheStandDinosaurStandsAtTheLevelsSpawnPoint) {
    BootGame();
    Step();
    ASSERT_TRUE(game->map && game->map->playerMapSpawnPoint);
    const engine::Vec3 spawn = game->map->playerMapSpawnPoint->position();
    // On the display stand there, the dinosaur on its turntable.
    const engine::Vec3 lift(0, STAND_TOP, 0);
    auto* stage = world->Find("GameScene/MenuManager/Stage")->GetComponent<StandStage>();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->transform()->position(), spawn);
    EXPECT_EQ(menu->GetCurrentDino()->transform()->position(), spawn + lift);
    // A new level of the same name leaves the stand where it is.
    menu->GetCurrentDino()->transform()->SetPosition(engine::Vec3(50, 0, 50));
    game->Reset();
    Step(2);
    EXPECT_EQ(menu->GetCurrentDino()->transform()->position(), engine::Vec3(50, 0, 50) + lift);
    // A new body finds the spawn point on its own, sized up for a giant dinosaur.
    player->SetIsGiant(true);
    custom->ChangeBody(1);
    Step(40); // past the new body's pop
    EXPECT_EQ(menu->GetCurrentDino()->transform()->position(), spawn + lift);
    engine::Transform* body =
        menu->GetCurrentDino()->GetComponentInChildren<DinoPositionInCustom>()->transform();
    EXPECT_EQ(body->localScale(), engine::Vec3(DinoPositionInCustom::GIANT_SCALE));
    EXPECT_EQ(body->localPosition(), engine::Vec3(0));
}

TEST_F(HomeMenuTest, ThePlayButtonFollowsTheLockOfTheChosenParts) {
    BootGame();
    EXPECT_TRUE(PlayInteractable());
    struct Case {
        int slot;
        std::function<void(UICustomisation*, int)> change;
        int key;
    } cases[] = {{UICustomisation::SLOT_HEAD, [](UICustomisation* u, int d) { u->ChangeHead(d); }, 2004},
                 {UICustomisation::SLOT_BODY, [](UICustomisation* u, int d) { u->ChangeBody(d); }, 1002},
                 {UICustomisation::SLOT_TAIL, [](UICustomisation* u, int d) { u->ChangeTail(d); }, 3002}};
    for (const Case& c : cases) {
        // Forward from the first part to the first offered one, then back.
        int steps = 0;
        while (custom->ChosenPart(c.slot)->Key() != c.key && steps < 10) {
            c.change(custom, 1);
            ++steps;
        }
        ASSERT_EQ(custom->ChosenPart(c.slot)->Key(), c.key);
        EXPECT_TRUE(custom->uiUnlock(c.slot)->activeSelf()) << c.key;
        EXPECT_FALSE(PlayInteractable()) << c.key;
        for (int i = 0; i < steps; ++i)
            c.change(custom, -1);
        EXPECT_FALSE(custom->uiUnlock(c.slot)->activeSelf()) << c.key;
        EXPECT_TRUE(PlayInteractable()) << c.key;
        Step();
    }
}

// How far round the stand dinosaur faces from the camera, in degrees (0: straight at it).
float AngleFromCamera(const engine::Transform* stand) {
    engine::Vec3 f = stand->forward();
    return glm::degrees(std::atan2(std::abs(f.x), -f.z)); // the camera looks along +z
}

TEST_F(HomeMenuTest, TheStandTurnsItsFrontToTheCameraAndTheChosenPartOrADragTurnsIt) {
    engine::InputSystem input;
    world->AddSubsystem(&input);
    BootGame();
    auto* turn = world->Find("GameScene/MenuManager")->GetComponent<StandTurn>();
    ASSERT_NE(turn, nullptr);
    engine::Transform* stand = menu->GetCurrentDino()->transform();
    struct Step_ {
        const char* what;
        std::function<void()> act;
        float seconds;
        float minAngle, maxAngle;
    } steps[] = {
        {"at rest: a front three-quarter", [] {}, 3, 10, 60},
        {"at rest, later in the sway", [] {}, 4, 10, 60},
        {"a new tail turns the tail to the camera", [&] { custom->ChangeTail(1); }, 1.2f, 120, 180},
        {"a new head turns the face to the camera", [&] { custom->ChangeHead(1); }, 1.2f, 0, 35},
        {"back at rest after the hold", [] {}, 4, 10, 60},
    };
    for (const Step_& s : steps) {
        s.act();
        Step(int(s.seconds * 60));
        const float a = AngleFromCamera(stand);
        EXPECT_GE(a, s.minAngle) << s.what;
        EXPECT_LE(a, s.maxAngle) << s.what;
    }
    // A drag outside the buttons turns it by hand, and it stays there a moment after.
    const float before = turn->yaw();
    engine::Input::InjectPointer(engine::PointerPhase::Began, 624, 1500);
    Step();
    engine::Input::InjectPointer(engine::PointerPhase::Moved, 744, 1500);
    Step();
    EXPECT_NEAR(turn->yaw(), before - 120 * turn->degreesPerPixel, 1) << "the drag turns the stand";
    engine::Input::InjectPointer(engine::PointerPhase::Ended, 744, 1500);
    const float dropped = turn->yaw();
    Step(30);
    EXPECT_NEAR(turn->yaw(), dropped, 0.5f) << "held where the finger left it";
    world->RemoveSubsystem(&input);
}

// The display stand: it hides in play, its turntable turns with the dinosaur, a part just put
// on pops past its size and settles, and a game started in the middle of a pop wears the part
// at its own size.
TEST_F(HomeMenuTest, TheStandPopsANewPartAndTheGameWearsItAtItsSize) {
    BootGame();
    Step(30);
    auto* stage = world->Find("GameScene/MenuManager/Stage")->GetComponent<StandStage>();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->popping(), nullptr) << "the first parts on show do not pop";
    engine::Transform* table = stage->transform()->Find(StandStage::TURNTABLE);
    ASSERT_NE(table, nullptr);
    const engine::Quat turned = menu->GetCurrentDino()->transform()->localRotation();
    EXPECT_LT(
        glm::length(glm::vec4(table->localRotation().x - turned.x, table->localRotation().y - turned.y,
                              table->localRotation().z - turned.z, table->localRotation().w - turned.w)),
        1e-4f);

    custom->ChangeHead(1);
    engine::GameObject* head = custom->currentHeadObject();
    ASSERT_NE(head, nullptr);
    const float rest = head->transform()->localScale().x;
    auto* sparkle =
        stage->transform()->Find(StandStage::SPARKLE)->gameObject()->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(sparkle, nullptr);
    Step();
    EXPECT_EQ(stage->popping(), head);
    EXPECT_LT(head->transform()->localScale().x, rest) << "grows from small";
    EXPECT_TRUE(sparkle->isPlaying());
    float largest = 0;
    for (int i = 0; i < 30; ++i, Step())
        largest = std::max(largest, head->transform()->localScale().x);
    EXPECT_GT(largest, rest * 1.05f) << "past its size";
    EXPECT_FLOAT_EQ(head->transform()->localScale().x, rest) << "settled";
    EXPECT_EQ(stage->popping(), nullptr);

    custom->ChangeHead(1);
    const std::string name = custom->currentHeadObject()->name;
    const float newRest = custom->currentHeadObject()->transform()->localScale().x;
    Step();
    menu->ChangeState(int(StateMenu::GAME));
    Step(7); // the start delay, well within the pop
    ASSERT_TRUE(game->playerDino);
    std::function<engine::Transform*(engine::Transform*)> find =
        [&](engine::Transform* t) -> engine::Transform* {
        if (t->gameObject()->name == name) return t;
        for (engine::Transform* c : t->children())
            if (engine::Transform* f = find(c)) return f;
        return nullptr;
    };
    engine::Transform* worn = find(game->playerDino->transform());
    ASSERT_NE(worn, nullptr) << name;
    EXPECT_FLOAT_EQ(worn->localScale().x, newRest);
    EXPECT_FALSE(table->gameObject()->activeSelf()) << "the stand hides in play";
}

// A new body's stats show on the sliders at once; the bars run there.
TEST_F(HomeMenuTest, TheStatBarsRunToANewBodysValues) {
    BootGame();
    Step(30);
    engine::Slider* life = stats->slider(0);
    engine::RectTransform* fill = stats->fill(0);
    ASSERT_TRUE(life && fill);
    ASSERT_TRUE(stats->gameObject()->activeInHierarchy());
    const float before = life->normalizedValue();
    int steps = 0;
    while (life->normalizedValue() == before && steps++ < 10)
        custom->ChangeBody(1);
    const float after = life->normalizedValue();
    ASSERT_NE(after, before) << "a body with other stats";
    Step();
    const float drawn = fill->anchorMax.x;
    EXPECT_GT(std::abs(drawn - before), 1e-3f) << "on its way";
    EXPECT_GT(std::abs(drawn - after), 1e-3f) << "not there yet";
    EXPECT_LT((drawn - before) * (after - before), (after - before) * (after - before));
    Step(60);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, after);
}

// The lock banners share one place: only the part just chosen shows its banner, and when it
// is put back the other locked part's banner returns. Play, off, names the part of the banner.
TEST_F(HomeMenuTest, OneLockBannerAtATimeAndPlaySaysWhichPartIsLocked) {
    BootGame();
    auto shown = [&](int slot) { return custom->uiUnlock(slot)->activeSelf(); };
    auto playText = [&] {
        auto* label = game->menuHome->bPlay->gameObject()->GetComponentInChildren<engine::Text>(true);
        return label->gameObject()->GetComponent<MvTranslatedText>()->key;
    };
    auto beats = [&] { return game->menuHome->bPlay->gameObject()->GetComponent<BounceScale>()->enabled(); };
    EXPECT_EQ(playText(), "PLAY");
    EXPECT_TRUE(beats());
    const int head = UICustomisation::SLOT_HEAD, tail = UICustomisation::SLOT_TAIL;
    while (custom->ChosenPart(head)->Key() != 2004)
        custom->ChangeHead(1);
    EXPECT_TRUE(shown(head));
    EXPECT_EQ(playText(), "HEAD_LOCKED");
    EXPECT_FALSE(beats()) << "a Play that cannot be pressed stands still";
    while (custom->ChosenPart(tail)->Key() != 3002)
        custom->ChangeTail(1);
    EXPECT_TRUE(shown(tail));
    EXPECT_FALSE(shown(head));
    EXPECT_EQ(playText(), "TAIL_LOCKED") << "Play names the part of the banner on show";
    while (custom->ChosenPart(tail)->IsUnlocked() == false)
        custom->ChangeTail(-1);
    EXPECT_FALSE(shown(tail));
    EXPECT_TRUE(shown(head)); // back up for the head still locked
    EXPECT_EQ(playText(), "HEAD_LOCKED");
    while (custom->ChosenPart(head)->IsUnlocked() == false)
        custom->ChangeHead(-1);
    EXPECT_FALSE(shown(head));
    EXPECT_TRUE(PlayInteractable());
    EXPECT_EQ(playText(), "PLAY");
    EXPECT_TRUE(beats());
}

} // namespace
} // namespace customtest
