/*
 * Feeds injected pointer, key and text events to the input system and checks how the pan gesture,
 * the UI button, the key state and the on-screen keyboard field respond. Tests queue events, run a
 * world frame that handles them, and read the results afterwards. The fixture records the pan's
 * state changes and the button's clicks; the keyboard tests extend it by tapping parts of the open
 * field. The last test has no world and processes the queue by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keyboard.h"
#include "engine/input/PanGesture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace engine {
// GoogleTest finds these printers through the namespace of the argument type, so they must stay in
// engine; with them a failed comparison shows state names instead of raw values.
void PrintTo(PanGesture::State s, std::ostream* os) {
    *os << ToString(s);
}
void PrintTo(TouchScreenKeyboard::Status s, std::ostream* os) {
    *os << ToString(s);
}
} // namespace engine

namespace {

using State = PanGesture::State;

// Plays the part of game code that reacts to input: a listener sets pending, and the next Update
// notes the frame in which it saw the flag.
struct Steer : Component {
    DINO_COMPONENT(Steer, Component)
    long seenFrame = -1;
    bool pending = false;
    void Update() override {
        if (pending) seenFrame = Time::frameCount();
        pending = false;
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        ui.SetScreenSize(1248, 2688);
        world.AddSubsystem(&input);
        world.AddSubsystem(&ui);
        input.AddGesture(&pan);
        pan.onStateChange.AddListener([this](PanGesture& g) {
            states.push_back(g.state());
            foci.push_back(g.focus());
        });
        // A button in the bottom-right corner: 200 x 200 at (1000..1200, 100..300).
        GameObject* c = world.CreateGameObject("Canvas");
        c->AddComponent<Canvas>();
        GameObject* b = world.CreateGameObject("Spell", c->transform());
        auto* rt = b->AddComponent<RectTransform>();
        // With anchors and pivot at the corner, anchoredPosition is the rect's own lower left
        // corner, so the right edge is at 1000 + 200 = 1200.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = {200, 200};
        rt->anchoredPosition = {1000, 100};
        b->AddComponent<Image>();
        button = b->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        // A full-screen picture behind it that must not stop the pan.
        GameObject* bg = world.CreateGameObject("Background", c->transform());
        bg->AddComponent<RectTransform>()->Stretch();
        bg->AddComponent<Image>()->color = Color(0, 0, 0, 0.2f);
        // Created after the button, the picture would otherwise lie over it, as later siblings are
        // on top.
        bg->transform()->SetSiblingIndex(0);
        Frame();
    }
    void TearDown() override {
        // The visible request is static state; a test may end with one open, and it would then
        // take the input of the next test.
        if (auto k = TouchScreenKeyboard::Visible()) k->Finish(TouchScreenKeyboard::Status::Canceled);
    }
    void Frame() { world.Frame(0.02f); }
    void Send(PointerPhase phase, float x, float y, int finger = 0) {
        Input::InjectPointer(phase, x, y, finger);
    }

    // The subsystems outlive the world that calls them.
    UiSystem ui;
    InputSystem input{&ui};
    World world;
    // Declared after input and so destroyed before it, while the system it is registered with
    // still exists.
    PanGesture pan;
    Button* button = nullptr;
    int clicks = 0;
    std::vector<State> states;
    std::vector<Vec2> foci;
};

TEST_F(InputTest, PanStateSequences) {
    struct Step {
        PointerPhase phase;
        float x, y;
    };
    // Each case is one touch with the exact states it must report. With threshold 10 and a touch
    // at x = 500, the move to 505 reports nothing, 515 is 15 away and gives Began, and 530 gives
    // Executing. With threshold 0 the touch itself gives Began. A touch that starts on the button
    // reports nothing, even after moving off it.
    struct Case {
        const char* what;
        float threshold;
        std::vector<Step> steps;
        std::vector<State> expected;
    } cases[] = {
        {"tap", 10, {{PointerPhase::Began, 500, 500}, {PointerPhase::Ended, 500, 500}}, {State::Failed}},
        {"tap, threshold 0",
         0,
         {{PointerPhase::Began, 500, 500}, {PointerPhase::Ended, 500, 500}},
         {State::Began, State::Ended}},
        {"drag",
         10,
         {{PointerPhase::Began, 500, 500},
          {PointerPhase::Moved, 505, 500}, // under the threshold
          {PointerPhase::Moved, 515, 500},
          {PointerPhase::Moved, 530, 510},
          {PointerPhase::Moved, 530, 510}, // no movement: nothing
          {PointerPhase::Ended, 530, 510}},
         {State::Began, State::Executing, State::Ended}},
        {"drag, threshold 0",
         0,
         {{PointerPhase::Began, 500, 500}, {PointerPhase::Moved, 501, 500}, {PointerPhase::Ended, 501, 500}},
         {State::Began, State::Executing, State::Ended}},
        {"cancelled drag",
         0,
         {{PointerPhase::Began, 500, 500}, {PointerPhase::Canceled, 500, 500}},
         {State::Began, State::Ended}},
        {"on a button",
         0,
         {{PointerPhase::Began, 1100, 200}, {PointerPhase::Moved, 600, 600}, {PointerPhase::Ended, 600, 600}},
         {}},
    };
    for (auto& c : cases) {
        states.clear();
        pan.SetThreshold(c.threshold);
        for (auto& s : c.steps) {
            Send(s.phase, s.x, s.y);
            Frame();
        }
        EXPECT_EQ(states, c.expected) << c.what;
        Frame();
        EXPECT_EQ(pan.state(), State::Possible) << c.what; // back to idle a frame later
    }
}

// Both events are handled in one frame, yet each gives its own state change with its own position;
// the earlier point is not lost to the later one.
TEST_F(InputTest, FocusIsTheTrackedFingerInScreenPixels) {
    pan.SetThreshold(0);
    Send(PointerPhase::Began, 100, 2000);
    Send(PointerPhase::Moved, 150, 1900);
    Frame();
    ASSERT_EQ(foci.size(), 2u);
    EXPECT_EQ(foci[0], Vec2(100, 2000));
    EXPECT_EQ(foci[1], Vec2(150, 1900));
    EXPECT_EQ(pan.finger(), 0);
}

TEST_F(InputTest, ASecondFingerPressesButtonsWithoutDisturbingThePan) {
    pan.SetThreshold(0);
    Send(PointerPhase::Began, 300, 300, 0);
    Send(PointerPhase::Moved, 350, 300, 0);
    Frame();
    // The second finger taps the button, then touches the background.
    Send(PointerPhase::Began, 1100, 200, 1);
    Send(PointerPhase::Ended, 1100, 200, 1);
    Send(PointerPhase::Began, 700, 700, 1);
    Send(PointerPhase::Moved, 800, 800, 1);
    Send(PointerPhase::Ended, 800, 800, 1);
    Send(PointerPhase::Moved, 360, 300, 0);
    Frame();
    EXPECT_EQ(clicks, 1);
    // Began and the first Executing come from the first frame, the second Executing from the move
    // to 360; none of finger 1's events adds a state.
    EXPECT_EQ(states, (std::vector<State>{State::Began, State::Executing, State::Executing}));
    EXPECT_EQ(foci.back(), Vec2(360, 300));
    Send(PointerPhase::Ended, 360, 300, 0);
    Frame();
    EXPECT_EQ(states.back(), State::Ended);
    // A finger already down when the pan frees up is not adopted; the next one is.
    states.clear();
    Send(PointerPhase::Began, 100, 100, 2);
    Frame();
    EXPECT_EQ(states, std::vector<State>{State::Began});
    EXPECT_EQ(pan.finger(), 2);
}

// The listener sets pending while events are handled. Were that done after the updates of the
// frame, Steer would not have seen the flag yet and seenFrame would still be -1.
TEST_F(InputTest, EventsAreHandledInTheFrameTheyArrive) {
    auto* steer = world.CreateGameObject("Player")->AddComponent<Steer>();
    pan.SetThreshold(0);
    pan.onStateChange.AddListener([steer](PanGesture&) { steer->pending = true; });
    Frame();
    Send(PointerPhase::Began, 400, 400);
    Frame();
    EXPECT_EQ(steer->seenFrame, Time::frameCount());
}

// GetKeyDown and GetKeyUp hold for one frame each, GetKey from press to release. A second press
// without a release between is a repeat and does not raise GetKeyDown again.
TEST_F(InputTest, KeysHaveDownHeldAndUpFrames) {
    Input::InjectKey(KeyCode::W, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    Input::InjectKey(KeyCode::W, true); // key repeat
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    Input::InjectKey(KeyCode::W, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

TEST_F(InputTest, DestroyedGesturesLeaveTheInputSystem) {
    auto extra = std::make_unique<PanGesture>();
    extra->SetThreshold(0);
    int calls = 0;
    extra->onStateChange.AddListener([&](PanGesture&) { ++calls; });
    Input::AddGesture(extra.get());
    Send(PointerPhase::Began, 400, 400);
    Frame();
    EXPECT_EQ(calls, 1);
    extra.reset();
    Send(PointerPhase::Ended, 400, 400);
    Frame(); // must not touch the destroyed gesture
    // The fixture's pan is still registered with its default threshold, so the tap gives it one
    // change; removing the other gesture has not cut it off from events.
    EXPECT_EQ(states.size(), 1u);
}

class KeyboardTest : public InputTest {
protected:
    // Looks only below the open field, so a game object that happens to have the same name is not
    // returned. Null when no field is up or it has no such child.
    GameObject* FieldButton(const char* name) {
        GameObject* root = world.Find("KeyboardField");
        if (!root) return nullptr;
        for (GameObject* go : world.FindAllByName(name))
            if (go->transform()->IsChildOf(root->transform())) return go;
        return nullptr;
    }
    // Presses and releases at the centre of the object's screen rectangle within one frame. The
    // object must not be null.
    void TapObject(GameObject* go) {
        Vec2 p = go->GetComponent<RectTransform>()->ScreenRect().center();
        Send(PointerPhase::Began, p.x, p.y, 5);
        Send(PointerPhase::Ended, p.x, p.y, 5);
        Frame();
    }
};

// The ways of closing the field lead to different statuses, but the typed text is kept in every
// case, cancelling included.
TEST_F(KeyboardTest, TypingIntoTheFieldAndHowItEnds) {
    using S = TouchScreenKeyboard::Status;
    struct Case {
        const char* what;
        // Must run after the field is open, since the button cases look up their object at that
        // moment.
        std::function<void()> finish;
        S status;
        std::string text;
    } cases[] = {
        {"return", [&] { Input::InjectKey(KeyCode::Return, true); }, S::Done, "Rexé"},
        {"escape", [&] { Input::InjectKey(KeyCode::Escape, true); }, S::Canceled, "Rexé"},
        {"OK button", [&] { TapObject(FieldButton("OK")); }, S::Done, "Rexé"},
        {"Cancel button", [&] { TapObject(FieldButton("Cancel")); }, S::Canceled, "Rexé"},
        {"tap beside", [&] { TapObject(FieldButton("Dim")); }, S::LostFocus, "Rexé"},
    };
    for (auto& c : cases) {
        auto k =
            TouchScreenKeyboard::Open("Re", KeyboardType::Default, false, false, false, false, "Name", 4);
        Frame();
        ASSERT_NE(FieldButton("OK"), nullptr) << c.what;
        // The text goes from Re to Rexz, back to Rex, and then takes just é of the next input.
        // That makes four characters but five bytes in UTF-8, so the limit does not count bytes.
        Input::InjectText("xz");
        Input::InjectKey(KeyCode::Backspace, true);
        Input::InjectText("éabc");          // cut at four characters
        Input::InjectKey(KeyCode::W, true); // typing does not steer
        Frame();
        EXPECT_FALSE(Input::GetKey(KeyCode::W));
        EXPECT_TRUE(k->active());
        c.finish();
        Frame();
        EXPECT_FALSE(k->active()) << c.what;
        EXPECT_EQ(k->status(), c.status) << c.what;
        EXPECT_EQ(k->text(), c.text) << c.what;
        Frame();
        EXPECT_EQ(world.Find("KeyboardField"), nullptr) << c.what;
    }
}

TEST_F(KeyboardTest, OpeningAnotherRequestTakesTheFocus) {
    auto first = TouchScreenKeyboard::Open("a");
    auto second = TouchScreenKeyboard::Open("b");
    EXPECT_EQ(first->status(), TouchScreenKeyboard::Status::LostFocus);
    EXPECT_EQ(TouchScreenKeyboard::Visible(), second);
    // While the field is up, pointers go to it, not to the game.
    pan.SetThreshold(0);
    Frame();
    // This point is clear of the button, so without the field the touch would start a pan at
    // threshold 0.
    Send(PointerPhase::Began, 600, 300);
    Frame();
    EXPECT_TRUE(states.empty());
}

} // namespace

namespace {

// Needs a moment with no live InputSystem, so it does without the fixture, which has one as a
// member.
TEST(PendingGestureTest, AGestureAddedBeforeTheInputSystemIsAdoptedByIt) {
    ASSERT_EQ(InputSystem::Current(), nullptr);
    PanGesture g;
    g.SetThreshold(0);
    std::vector<State> seen;
    g.onStateChange.AddListener([&](PanGesture& p) { seen.push_back(p.state()); });
    // With no system to take it, the gesture waits for the next one constructed; when that one
    // goes out of scope, the gesture passes on to its successor.
    Input::AddGesture(&g);
    {
        InputSystem first;
        first.QueuePointer(PointerPhase::Began, {10, 10}, 0);
        first.QueuePointer(PointerPhase::Ended, {10, 10}, 0);
        first.ProcessQueue();
    }
    InputSystem second; // and the next one after that
    second.QueuePointer(PointerPhase::Began, {10, 10}, 0);
    second.ProcessQueue();
    EXPECT_EQ(seen, (std::vector<State>{State::Began, State::Ended, State::Began}));
}

} // namespace
