// The joystick's vectors and images, the cooldown button and the clock timings, each on a
// game that is being played (the real scene with a level holding one enemy).
#include "FlowFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/Menus.h"
#include "game/widgets/ButtonCooldown.h"
#include "game/widgets/Canopy.h"
#include "game/widgets/Clock.h"
#include "game/widgets/UiJoystick.h"

namespace flowtest {
namespace {

using Morvane::Game;
using Morvane::UiJoystick;
using Action = Morvane::UiJoystick::e_Action;
using States = Morvane::Game::States;

class PlayingFixture : public FlowFixture {
protected:
    // Leaves a game in the Playing state for the derived SetUp. It returns void because the ASSERT
    // macros leave through a plain return, which also means they end Boot and not its caller.
    void Boot() {
        // The enemy keeps the level going: once it is destroyed the level counts as won and the
        // state leaves Playing, which the cooldown's state change test relies on.
        content.WriteMapWithFoe("Maps/Map0");
        content.CopyScene();
        UseStandIns();
        UseContent({content.dir});
        ASSERT_NE(engine::InstantiateTemplate("Scenes/Game"), nullptr) << ErrorsText();
        game = Game::Instance();
        Step();
        game->SetState(States::Playing);
        Step();
        ASSERT_EQ(game->state(), States::Playing);
    }
    TempContent content;
    Game* game = nullptr;
};

// Joystick

class JoystickTest : public PlayingFixture {
protected:
    void SetUp() override {
        PlayingFixture::SetUp();
        Boot();
        stick = Find("Joystick")->GetComponent<UiJoystick>();
        ASSERT_NE(stick, nullptr);
        ASSERT_NE(stick->pan(), nullptr);
        stick->onMove.AddListener([this](engine::Vec2 v, Action a) { moves.push_back({v, a}); });
    }
    void UseScreenHeight(int h) {
        // Keeps the 1248 by 2688 shape, so a height of 1344 gives a width of 624. Multiplying
        // before dividing matters, as 1248 / 2688 alone is 0 in integers. Screen and the UI system
        // are each told the size.
        engine::Screen::SetSize(h * 1248 / 2688, h);
        ui.SetScreenSize(h * 1248 / 2688, h);
        ui.Layout();
    }
    bool BaseShown() const { return stick->iBg->gameObject()->activeSelf(); }
    engine::Vec2 ScreenOf(engine::Image* img) {
        ui.Layout();
        return img->gameObject()->GetComponent<engine::RectTransform>()->ScreenPosition();
    }
    struct Move {
        engine::Vec2 v;
        Action a;
    };
    engine::UiSystem ui;
    UiJoystick* stick = nullptr;
    std::vector<Move> moves;
};

void ExpectVec(engine::Vec2 got, engine::Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

TEST_F(JoystickTest, VectorsOnTwoScreenHeightsWithAndWithoutAStaticCentre) {
    // The radius is 200 pixels at height 2688 and 100 at 1344; the vector is finger minus centre,
    // divided by the radius. A 500 pixel drag with a floating centre pulls the centre 300 along
    // and ends at length 1. With a static centre the same drag gives 500 / 200 = 2.5: the vector
    // may exceed 1, while the knob stops at the radius.
    struct Case {
        int height;
        bool isStatic;
        engine::Vec2 drag;       // finger travel from the touch-down point, pixels
        engine::Vec2 vector;     // last vector raised
        engine::Vec2 centreMove; // where the centre ends, from the touch-down point
        engine::Vec2 knob;       // knob from the centre
    } cases[] = {
        {2688, false, {500, 0}, {1, 0}, {300, 0}, {200, 0}},
        {2688, true, {500, 0}, {2.5f, 0}, {0, 0}, {200, 0}},
        {2688, false, {0, -120}, {0, -0.6f}, {0, 0}, {0, -120}},
        {1344, false, {0, 100}, {0, 1}, {0, 0}, {0, 100}},
        {1344, true, {0, 100}, {0, 1}, {0, 0}, {0, 100}},
        {1344, true, {0, 300}, {0, 3}, {0, 0}, {0, 100}},
    };
    for (const Case& c : cases) {
        std::string what = "height " + std::to_string(c.height) + (c.isStatic ? " static" : " floating");
        UseScreenHeight(c.height);
        EXPECT_FLOAT_EQ(stick->GetMaxDistance(), 200.f * c.height / 2688.f);
        stick->isStatic = c.isStatic;
        moves.clear();
        engine::Vec2 down{300, 400};
        stick->pan()->PointerDown(0, down);
        ASSERT_TRUE(BaseShown()) << what;
        // Two steps, so the trailing centre moves on every update past the radius.
        stick->pan()->PointerMove(0, down + c.drag * 0.5f);
        stick->pan()->PointerMove(0, down + c.drag);
        // One BEGAN from the touch-down and one more per PointerMove, so index 2 below is the full
        // drag.
        ASSERT_EQ(moves.size(), 3u) << what;
        EXPECT_EQ(moves[0].a, Action::BEGAN);
        ExpectVec(moves[0].v, {0, 0}, what + " began");
        EXPECT_EQ(moves[2].a, Action::EXECUTING);
        ExpectVec(moves[2].v, c.vector, what);
        ExpectVec(stick->startPos(), down + c.centreMove, what + " centre");
        ExpectVec(ScreenOf(stick->iBg.get()), stick->startPos(), what + " base");
        ExpectVec(ScreenOf(stick->iPoint.get()) - stick->startPos(), c.knob, what + " knob");
        stick->pan()->PointerUp(0, down + c.drag);
        ASSERT_EQ(moves.size(), 4u);
        EXPECT_EQ(moves[3].a, Action::ENDED);
        ExpectVec(moves[3].v, c.vector, what + " ended keeps the last vector");
        EXPECT_FALSE(BaseShown());
        Step(); // the recogniser falls back to possible
    }
}

TEST_F(JoystickTest, FloatingCentreTrailsOneRadiusBehindTheFinger) {
    stick->isStatic = false;
    stick->pan()->PointerDown(0, {100, 100});
    stick->pan()->PointerMove(0, {600, 100});
    ExpectVec(stick->startPos(), {400, 100}, "200 pixels left of the finger");
    // Each step carries the finger 100 pixels on and the centre with it, to 500, 600 and 700, so
    // the distance stays at one radius and the vector at length 1.
    for (float x : {700.f, 800.f, 900.f}) {
        stick->pan()->PointerMove(0, {x, 100});
        ExpectVec(moves.back().v, {1, 0}, "further right");
    }
}

TEST_F(JoystickTest, ATapWithoutMovingRaisesBeganAndEndedAtZero) {
    stick->pan()->PointerDown(0, {500, 500});
    EXPECT_TRUE(BaseShown());
    stick->pan()->PointerUp(0, {500, 500});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].a, Action::BEGAN);
    EXPECT_EQ(moves[1].a, Action::ENDED);
    ExpectVec(moves[1].v, {0, 0}, "tap");
    EXPECT_FALSE(BaseShown());
}

TEST_F(JoystickTest, NothingIsRaisedWithoutABeganOrWhileTheScreenIsHidden) {
    stick->UpdateUI(Action::EXECUTING); // a known state: centre and finger at the origin
    moves.clear();
    stick->pan()->PointerUp(0, {5, 5}); // an end without a drag
    EXPECT_TRUE(moves.empty());

    stick->gameObject()->SetActive(false);
    stick->pan()->PointerDown(0, {300, 300});
    stick->pan()->PointerMove(0, {400, 300});
    stick->pan()->PointerUp(0, {400, 300});
    EXPECT_TRUE(moves.empty());
    EXPECT_FALSE(stick->isPan());
    // Zero proves something only because the forced update at the top put both positions there;
    // the ignored touch at 300, 300 would have moved them.
    ExpectVec(stick->startPos(), {0, 0}, "no field changed");
    ExpectVec(stick->pos(), {0, 0}, "no field changed");
}

TEST_F(JoystickTest, ADragCutShortByTheEndOfAGameLeavesNoBaseForTheNext) {
    // The second round starts from the Playing state the first one left behind, so both ways of
    // ending a game run on the same joystick.
    for (bool win : {true, false}) {
        const char* what = win ? "won" : "lost";
        moves.clear();
        stick->pan()->PointerDown(0, {300, 400});
        stick->pan()->PointerMove(0, {300, 500});
        ASSERT_TRUE(BaseShown()) << what;
        win ? game->Win() : game->Lose();
        Step();
        ASSERT_FALSE(stick->gameObject()->activeInHierarchy()) << what << ": the in-game screen is closed";
        stick->pan()->PointerUp(0, {300, 500}); // lifted while the screen is closed: no end
        game->SetState(States::Home);
        Step();
        game->SetState(States::Playing);
        Step();
        ASSERT_TRUE(stick->gameObject()->activeInHierarchy()) << what;
        EXPECT_FALSE(BaseShown()) << what << ": no base at the old spot";
        EXPECT_FALSE(stick->isPan()) << what;
        // The next touch places the centre afresh.
        moves.clear();
        stick->pan()->PointerDown(0, {700, 900});
        ASSERT_EQ(moves.size(), 1u) << what;
        EXPECT_EQ(moves[0].a, Action::BEGAN) << what;
        EXPECT_TRUE(BaseShown()) << what;
        ExpectVec(ScreenOf(stick->iBg.get()), {700, 900}, what);
        stick->pan()->PointerUp(0, {700, 900});
        EXPECT_FALSE(BaseShown()) << what;
    }
}

TEST_F(JoystickTest, TouchesOutsideTheWidgetsSteerThroughTheInputLayer) {
    engine::InputSystem input(&ui);
    // The input system is a local of this test, so it is taken out of the world at the end, before
    // it is destroyed; a later frame would otherwise reach a dead object.
    world->AddSubsystem(&input);
    UseScreenHeight(2688);
    using engine::PointerPhase;
    engine::Input::InjectPointer(PointerPhase::Began, 300, 400);
    Step();
    engine::Input::InjectPointer(PointerPhase::Moved, 300, 600);
    Step();
    engine::Input::InjectPointer(PointerPhase::Ended, 300, 600);
    Step();
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].a, Action::BEGAN);
    ExpectVec(moves[1].v, {0, 1}, "one radius up");
    EXPECT_EQ(moves[2].a, Action::ENDED);

    // A press on the back button belongs to the UI, not to the joystick.
    moves.clear();
    // Brings the layout up to date before the button's rectangle is read, so that the press lands
    // on the button.
    ui.Update(1.f / 60.f);
    engine::Vec2 back = Find("bBack")->GetComponent<engine::RectTransform>()->ScreenRect().center();
    engine::Input::InjectPointer(PointerPhase::Began, back.x, back.y, 1);
    Step();
    engine::Input::InjectPointer(PointerPhase::Moved, back.x + 50, back.y, 1);
    Step();
    EXPECT_TRUE(moves.empty());
    world->RemoveSubsystem(&input);
}

// Cooldown button

class CooldownTest : public PlayingFixture {
protected:
    void SetUp() override {
        PlayingFixture::SetUp();
        Boot();
        button = game->menuGame->bSpell1.get();
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->button(), nullptr);
        icon = Find("bSpell1")->transform()->Find("Icon")->gameObject()->GetComponent<engine::Image>();
        fill = Find("bSpell1")->transform()->Find("Fill")->gameObject()->GetComponent<engine::Image>();
    }
    Morvane::ButtonCooldown* button = nullptr;
    engine::Image* icon = nullptr;
    engine::Image* fill = nullptr;
};

TEST_F(CooldownTest, APressDimsAndDisablesUntilTheCooldownHasRun) {
    button->SetCooldown(1);
    EXPECT_TRUE(button->button()->Click()) << "the press is bound in the scene";
    EXPECT_FALSE(button->button()->interactable);
    EXPECT_FALSE(button->button()->Click()) << "no second press during the cooldown";
    // A press divides the icon's alpha by 1.5, from 1 to about 0.67. The fill then follows elapsed
    // time over cooldown: two frames of 0.25 s out of 1 s give 0.5.
    EXPECT_NEAR(icon->color.a, 1.f / 1.5f, 1e-5f);
    Step(2, 0.25f);
    EXPECT_NEAR(fill->fillAmount, 0.5f, 1e-4f);
    EXPECT_FALSE(button->button()->interactable);
    Step(2, 0.25f);
    EXPECT_NEAR(fill->fillAmount, 1.f, 1e-4f);
    // Four quarter seconds fill the bar; the test allows one more frame before it expects the
    // button back.
    Step(1, 0.25f);
    EXPECT_TRUE(button->button()->interactable);
    EXPECT_NEAR(icon->color.a, 1.f, 1e-5f);
    Step(3, 0.25f);
    EXPECT_NEAR(icon->color.a, 1.f, 1e-5f) << "restored once";
}

// The button counts the whole seconds left, and shows none once it can be pressed again.
TEST_F(CooldownTest, TheButtonCountsTheSecondsLeft) {
    auto* seconds = Find("bSpell1")->transform()->Find("Seconds")->gameObject()->GetComponent<engine::Text>();
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(seconds->text, "");
    button->SetCooldown(2.5f);
    button->button()->Click();
    struct Case {
        int steps;
        const char* shown;
    } cases[] = {{0, "3"}, {1, "3"}, {1, "2"}, {4, "1"}, {3, "1"}, {2, ""}};
    for (const Case& c : cases) {
        Step(c.steps, 0.25f);
        EXPECT_EQ(seconds->text, c.shown) << "at " << button->time();
    }
}

TEST_F(CooldownTest, AZeroCooldownIsPressableOnTheNextFrame) {
    button->SetCooldown(0);
    button->button()->Click();
    // The press disables the button even with nothing to wait for. Release comes from the frame
    // update, so it takes one Step.
    EXPECT_FALSE(button->button()->interactable);
    Step();
    EXPECT_TRUE(button->button()->interactable);
    EXPECT_NEAR(icon->color.a, 1.f, 1e-5f);
}

TEST_F(CooldownTest, AStateChangeEndsTheCooldownOnTheNextFrame) {
    button->SetCooldown(10);
    button->button()->Click();
    Step(3, 0.1f);
    // Three frames of 0.1 s out of 10 s make a fill of 0.03, so the cooldown is far from over when
    // the state changes.
    ASSERT_LT(fill->fillAmount, 0.1f);
    game->menuGame->SetCooldown(10, 7);
    EXPECT_FLOAT_EQ(game->menuGame->bSpell2->cooldown(), 7.f);
    engine::Destroy(Find("Foe"));
    Step(2); // the enemy goes, the level is won: a state change
    ASSERT_EQ(game->state(), States::Win);
    EXPECT_NEAR(fill->fillAmount, 1.f, 1e-5f);
    // The game screen is hidden until the next game; its first frame then restores the button.
    game->SetState(States::Home);
    Step();
    game->SetState(States::Playing);
    // Setting the state does not restore the button by itself, its next frame does. The fill, by
    // contrast, was already full on leaving play.
    EXPECT_FALSE(button->button()->interactable);
    Step();
    EXPECT_TRUE(button->button()->interactable);
    EXPECT_NEAR(icon->color.a, 1.f, 1e-5f);
}

// Clocks

class ClockTest : public PlayingFixture {
protected:
    // One frame of `seconds` of game time (the engine clamps real frames to a third of a
    // second, so long frames are made with the time scale).
    void GameFrame(float seconds) {
        // The scale stretches a 0.25 s frame to the wanted length: 5 s needs a scale of 20. It
        // goes back to 1 so that plain Steps afterwards run at normal speed.
        engine::Time::SetTimeScale(seconds / 0.25f);
        Step(1, 0.25f);
        engine::Time::SetTimeScale(1);
    }
    void SetUp() override {
        PlayingFixture::SetUp();
        Boot();
        clock = world->CreateGameObject("Clock")->AddComponent<Morvane::Clock>();
        clock->OnTick.AddListener([this] { ++ticks; });
    }
    Morvane::Clock* clock = nullptr;
    int ticks = 0;
};

TEST_F(ClockTest, TicksOncePerPeriodCarryingTheOvershoot) {
    clock->SetTime(2, true);
    std::vector<int> tickFrames;
    for (int frame = 1; frame <= 8; ++frame) {
        int before = ticks;
        GameFrame(0.5f);
        if (ticks > before) tickFrames.push_back(frame);
    }
    EXPECT_EQ(tickFrames, (std::vector<int>{4, 8}));

    clock->SetTime(2, true);
    ticks = 0;
    GameFrame(5.f);
    EXPECT_EQ(ticks, 1) << "at most one tick a frame";
    // A tick takes off one period and keeps the rest: 5 - 2 = 3. That is still more than a period,
    // so the tiny next frame ticks again and leaves 3.01 - 2 = 1.01.
    EXPECT_NEAR(clock->timePast(), 3.f, 1e-4f);
    GameFrame(0.01f);
    EXPECT_EQ(ticks, 2);
    EXPECT_NEAR(clock->timePast(), 1.01f, 1e-4f);
}

TEST_F(ClockTest, TheMultiplierChangesEveryNextPeriod) {
    clock->SetTime(2, true);
    clock->TimeMultiplier = 0.9f;
    GameFrame(2.f);
    // The multiplier compounds, applied to the period at each tick: 2 x 0.9 = 1.8, then 1.8 x 0.9
    // = 1.62. Both frames are as long as the period then running, so both tick.
    EXPECT_NEAR(clock->period(), 1.8f, 1e-5f);
    GameFrame(1.8f);
    EXPECT_NEAR(clock->period(), 1.62f, 1e-5f);
    EXPECT_EQ(ticks, 2);
}

TEST_F(ClockTest, SetTimeKeepsTheFractionUnlessReset) {
    clock->SetTime(4, true);
    clock->Advance(1);
    clock->SetTime(10, false);
    // One second of four is a quarter, and the new period of ten keeps that quarter: 2.5 s past,
    // 7.5 s left.
    EXPECT_NEAR(clock->timePast(), 2.5f, 1e-5f);
    EXPECT_NEAR(clock->timeRemaining(), 7.5f, 1e-5f);
    EXPECT_NEAR(clock->Ratio(), 0.25f, 1e-5f);
    clock->Stop(false);
    // SetTime also restarts a stopped clock, and with the reset it drops the 2.5 s carried so far.
    clock->SetTime(8, true);
    EXPECT_TRUE(clock->isRunning());
    EXPECT_EQ(clock->timePast(), 0.f);
    clock->Advance(9);
    // Nine seconds on a period of eight: the remaining time stops at 0 instead of going to -1.
    EXPECT_EQ(clock->timeRemaining(), 0.f);
}

TEST_F(ClockTest, NoCountingWhenIdleStoppedOrOutsidePlay) {
    Step(3, 1.f); // period 0: idle
    EXPECT_EQ(clock->timePast(), 0.f);
    // With a period of 0 the ratio reads 0, so an idle clock gives callers a usable number.
    EXPECT_EQ(clock->Ratio(), 0.f);
    clock->SetTime(5, true);
    clock->Stop(false);
    Step(3, 1.f);
    EXPECT_EQ(clock->timePast(), 0.f);
    clock->Resume();
    GameFrame(1.f);
    EXPECT_NEAR(clock->timePast(), 1.f, 1e-5f);
    // Stop(true) also drops the time counted, here the full second from the frame before.
    clock->Stop(true);
    EXPECT_EQ(clock->timePast(), 0.f);
    // Running again, so that after Lose it is the game state alone that keeps the clock at zero.
    clock->Resume();
    game->Lose();
    Step(3, 1.f);
    EXPECT_EQ(clock->timePast(), 0.f);
    EXPECT_EQ(ticks, 0);
}

// Canopy

// The foliage must keep off the middle of the play view (the fighters, the kill counter):
// inside the top band and each side's reach, at every moment of its sway, on a tall phone,
// a short one and a wide window. Window pixels are y down.
TEST(CanopyTest, FoliageStaysInTheTopBandAndTheOuterCornersWhileItSways) {
    struct Case {
        float w, h;
    } cases[] = {{1242, 2688}, {1512, 2688}, {4000, 2688}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        float deepest = 0, leftReach = 0, rightReach = 0;
        for (int frame = 0; frame < 240; ++frame) {
            engine::DrawList2D list;
            engine::UiMeshBuilder mesh(list, c.h);
            mesh.Begin(engine::Mat4(1), 0, {}, 1);
            Morvane::BuildCanopy(mesh, {0, 0, c.w, c.h}, float(frame) * 0.1f, engine::Color::White());
            ASSERT_GT(list.indices.size(), 300u);
            for (const engine::Vertex2D& v : list.vertices) {
                float x = v.pos.x, y = v.pos.y;
                deepest = std::max(deepest, y);
                (x < c.w / 2 ? leftReach : rightReach) =
                    std::max(x < c.w / 2 ? leftReach : rightReach, x < c.w / 2 ? x : c.w - x);
            }
        }
        EXPECT_LE(deepest, c.h * Morvane::Canopy::BAND);
        EXPECT_GT(deepest, c.h * Morvane::Canopy::BAND * 0.6f) << "hangs well into the band";
        EXPECT_LE(leftReach, c.w * Morvane::Canopy::REACH);
        EXPECT_LE(rightReach, c.w * Morvane::Canopy::REACH);
        EXPECT_GT(std::min(leftReach, rightReach), c.h * Morvane::Canopy::BAND * 0.6f) << "both corners";
    }
}

} // namespace
} // namespace flowtest
