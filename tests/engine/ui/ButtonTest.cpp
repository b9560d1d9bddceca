#include <nlohmann/json.hpp>

#include "UiFixture.h"

#include "engine/assets/Registry.h"
#include "engine/ui/RegisterUi.h"

using namespace engine;
using namespace engine::test;

namespace {

class ButtonTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        button = MakeButton("Play", {300, 120});
        Step();
        at = Center(button->gameObject()->GetComponent<RectTransform>());
    }
    Button* button = nullptr;
    // The button's centre, worked out once in SetUp; a test that moves the button has to compute
    // it again.
    Vec2 at;
};

// Held, a button sinks to its press scale; let go, it springs back past its size and settles
// at exactly its own scale (and a scale set by others, a pulse, stays theirs).
TEST_F(ButtonTest, APressSinksTheButtonAndTheReleaseBouncesItBack) {
    button->transform()->SetLocalScale(Vec3(2, 2, 1)); // someone else's scale
    ASSERT_TRUE(ui.PointerDown(0, at));
    for (int i = 0; i < 30; ++i)
        Step(1.f / 60);
    EXPECT_NEAR(button->transform()->localScale().x, 2 * button->pressScale, 0.01f);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    ui.PointerUp(0, at);
    EXPECT_EQ(clicks, 1);
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        Step(1.f / 60);
        most = std::max(most, button->transform()->localScale().x);
    }
    EXPECT_GT(most, 2.02f); // the bounce goes past the size
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 2);
    EXPECT_FLOAT_EQ(button->transform()->localScale().y, 2);
    // A widget asked to stay still does not move.
    button->pressScale = 1;
    ASSERT_TRUE(ui.PointerDown(0, at));
    Step(0.1f);
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 2);
    ui.PointerUp(0, at);
}

TEST_F(ButtonTest, ListenersAddedOrRemovedDuringAClickTakeEffectNextTime) {
    std::vector<std::string> calls;
    // Captured by reference because the id exists only once the second listener has been added,
    // after the first lambda was made.
    ListenerId second = 0;
    button->onClick.AddListener([&] {
        calls.push_back("first");
        button->onClick.RemoveListener(second);
        button->onClick.AddListener([&] { calls.push_back("late"); });
    });
    second = button->onClick.AddListener([&] { calls.push_back("second"); });
    Tap(at);
    // The removal counts at once, as "second" stays silent in this very click, while the listener
    // added during the click has to wait.
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    Tap(at);
    // This click adds another "late", but only the one from the first click runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(ButtonTest, ClicksNeedAnInteractableButtonAndAReleaseOverIt) {
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    struct Case {
        const char* what;
        std::function<void()> act;
        int expected;
    } cases[] = {
        {"tap", [&] { Tap(at); }, 1},
        {"released outside",
         [&] {
             ui.PointerDown(0, at);
             // The button is 300 wide, so 400 from its centre is well outside it.
             ui.PointerMove(0, at + Vec2(400, 0));
             ui.PointerUp(0, at + Vec2(400, 0));
         },
         0},
        {"dragged out and back",
         [&] {
             ui.PointerDown(0, at);
             ui.PointerMove(0, at + Vec2(400, 0));
             ui.PointerMove(0, at);
             ui.PointerUp(0, at);
         },
         1},
        {"not interactable",
         [&] {
             button->interactable = false;
             Tap(at);
             // All cases share one button, so each must undo what it changed before the next one
             // runs.
             button->interactable = true;
         },
         0},
        {"group not interactable",
         [&] {
             auto* g = canvasGo->AddComponent<CanvasGroup>();
             g->interactable = false;
             Step();
             Tap(at);
             // The group is removed again, as it would block the cases that follow.
             world.DestroyImmediate(g);
             Step();
         },
         0},
        {"pressed then cancelled", [&] { ui.PointerDown(3, at), ui.PointerCancel(3), ui.PointerUp(3, at); },
         0},
    };
    for (auto& c : cases) {
        clicks = 0;
        c.act();
        EXPECT_EQ(clicks, c.expected) << c.what;
    }
}

TEST_F(ButtonTest, LooksTintTheTargetImage) {
    Image* img = button->gameObject()->GetComponent<Image>();
    img->color = Color(1, 0, 0, 1);
    ui.PointerDown(0, at);
    Step();
    EXPECT_EQ(img->tint(), button->pressedColor);
    // The drawn colour is the image's colour times the tint: red 1 x 0.78 = 0.78, while green and
    // blue stay 0.
    EXPECT_EQ(ui.drawList().vertices[0].color, Color(0.78f, 0, 0, 1));
    ui.PointerUp(0, at);
    Step();
    EXPECT_EQ(img->tint(), button->normalColor);
    button->interactable = false;
    Step();
    EXPECT_EQ(img->tint(), button->disabledColor);
    EXPECT_EQ(img->color, Color(1, 0, 0, 1)); // the image's own colour is left alone
}

TEST_F(ButtonTest, DisabledButtonsStillTakeThePointer) {
    button->interactable = false;
    Step();
    EXPECT_TRUE(ui.PointerDown(0, at)); // pressing a greyed-out button does not reach the game
    ui.PointerUp(0, at);
    // The return value tells whether the UI took the press. Nothing lies at this corner, so the
    // press is left to the game.
    EXPECT_FALSE(ui.PointerDown(1, {5, 5}));
}

TEST_F(ButtonTest, DriverClickAndBoundCallsGoThroughTheRegistry) {
    RegisterUiComponents();
    auto* target = MakeButton("Target", {10, 10}, {500, 500});
    int targetClicks = 0;
    target->onClick.AddListener([&] { ++targetClicks; });
    // A bound call in data: press "Target" when "Play" is clicked.
    button->onClickCalls.push_back(UiCall{Ref<GameObject>(target->gameObject()), "Button", "Click", ""});
    // The registry finds a method by component and method name, which is why the components are
    // registered first.
    const MethodFn* click = ComponentRegistry::FindMethod("Button", "Click");
    ASSERT_NE(click, nullptr);
    // No pointer is involved: Click itself runs the bound calls, and so the target's listener.
    EXPECT_EQ((*click)(*button, Json::array()), Json(true));
    EXPECT_EQ(targetClicks, 1);
    button->onClickCalls.push_back(UiCall{Ref<GameObject>(target->gameObject()), "Button", "Nope", ""});
    Debug::ClearCapture();
    button->Click();
    // An unknown method is logged with its target's path in the hierarchy.
    EXPECT_TRUE(Debug::Contains("Button.Nope not found on Canvas/Target"));
}

TEST_F(ButtonTest, SliderFollowsThePointerAndMovesItsFill) {
    RectTransform* rt =
        MakeRect("Volume", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}, {0, -400});
    rt->gameObject()->AddComponent<Image>();
    RectTransform* fill = MakeRect("Fill", nullptr, {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {});
    fill->transform()->SetParent(rt->transform(), false);
    // The fill covers part of the slider, so it is taken out of hit testing and the press reaches
    // the slider's own image.
    fill->gameObject()->AddComponent<Image>()->raycastTarget = false;
    auto* slider = rt->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Step();
    Vec2 left = rt->ScreenRect().min();
    ui.PointerDown(0, left + Vec2(100, 20));
    ui.PointerMove(0, left + Vec2(300, 20));
    ui.PointerMove(0, left + Vec2(900, 20)); // past the end: clamped
    ui.PointerUp(0, left + Vec2(900, 20));
    // The press itself already sets the value. On a width of 400, x = 100 gives 0.25 and x = 300
    // gives 0.75, while 900 would give 2.25 and is held at 1. The release at the same place adds
    // no event.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.25f, 1e-4);
    EXPECT_NEAR(seen[1], 0.75f, 1e-4);
    EXPECT_NEAR(seen[2], 1.f, 1e-4);
    slider->SetValue(0.5f);
    Step();
    // Half of the slider's width of 400.
    EXPECT_NEAR(fill->ScreenRect().w, 200, 1e-3);
    slider->SetValue(0.5f); // unchanged: no event
    // The fourth event came from the first SetValue(0.5f), so setting a value in code notifies
    // listeners too, provided it changes.
    EXPECT_EQ(seen.size(), 4u);
}

} // namespace
