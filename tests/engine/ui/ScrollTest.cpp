#include "UiFixture.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiTweens.h"

using namespace engine;
using namespace engine::test;

namespace {

// A row of five entries of 300 units in a view 900 units wide: two entries of travel.
class ScrollTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        view = MakeRect("Row", {900, 300});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask2D>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->vertical = false;
        content = MakeRect("Content", view->transform(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0});
        content->gameObject()->AddComponent<HorizontalLayoutGroup>()->fitContent = false;
        for (int i = 0; i < 5; ++i) {
            Button* b = MakeButton("Entry", {300, 300}, {}, content->transform());
            b->onClick.AddListener([this, i] { clicked.push_back(i); });
            entries.push_back(b);
        }
        scroll->content = content;
        scroll->onValueChanged.AddListener([this](Vec2 p) { events.push_back(p.x); });
        Step();
    }
    float X() const { return scroll->horizontalNormalizedPosition(); }

    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<Button*> entries;
    std::vector<float> events;
    std::vector<int> clicked;
};

TEST_F(ScrollTest, NormalisedPositionMovesTheContentAndIsReportedOncePerFrame) {
    EXPECT_NEAR(X(), 0, 1e-5);
    EXPECT_TRUE(events.empty());
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(X(), 0.5f, 1e-5); // readable at once
    scroll->SetHorizontalNormalizedPosition(1);
    Step();
    EXPECT_EQ(events, std::vector<float>{1.f});
    // The last entry's right edge sits at the view's right edge.
    EXPECT_NEAR(entries[4]->gameObject()->GetComponent<RectTransform>()->ScreenRect().max().x,
                view->ScreenRect().max().x, 1e-2);
    Step();
    EXPECT_EQ(events.size(), 1u); // nothing moved
}

TEST_F(ScrollTest, TweenedPositionReachesItsTarget) {
    tween::NormalizedPosition(scroll, {0.5f, 0}, 0.2f);
    for (int i = 0; i < 15; ++i)
        Step(0.02f);
    EXPECT_NEAR(X(), 0.5f, 1e-4);
    EXPECT_GT(events.size(), 3u);
    EXPECT_NEAR(events.back(), 0.5f, 1e-4);
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_GE(events[i], events[i - 1]);
}

TEST_F(ScrollTest, DragMovesTheContentAndInertiaCarriesItOn) {
    Vec2 p = Center(view);
    ASSERT_TRUE(ui.PointerDown(0, p));
    for (int i = 1; i <= 5; ++i) {
        ui.PointerMove(0, p - Vec2(40.f * i, 0)); // 40 px per frame to the left
        Step(0.02f);
    }
    ui.PointerUp(0, p - Vec2(200, 0));
    // The drag follows the finger (after the threshold that starts it).
    float afterDrag = X();
    EXPECT_NEAR(afterDrag, (200 - 40) / 600.f, 1e-3);
    EXPECT_TRUE(clicked.empty()); // the drag took the press from the entry under it
    EXPECT_LT(scroll->velocity().x, -500);
    Step(0.02f);
    float coast = X();
    EXPECT_GT(coast, afterDrag);
    float prevStep = coast - afterDrag;
    for (int i = 0; i < 10; ++i) {
        float before = X();
        Step(0.02f);
        float step = X() - before;
        EXPECT_LE(step, prevStep + 1e-6f); // slowing down
        prevStep = step;
    }
    for (int i = 0; i < 400; ++i)
        Step(0.02f);
    EXPECT_EQ(scroll->velocity(), Vec2(0));
    EXPECT_LE(X(), 1.f + 1e-4f); // sprung back inside the ends
}

TEST_F(ScrollTest, DraggingPastTheStartSpringsBack) {
    Vec2 p = Center(view);
    ui.PointerDown(0, p);
    ui.PointerMove(0, p + Vec2(20, 0));
    ui.PointerMove(0, p + Vec2(320, 0)); // 300 px past the start
    Step(0.02f);
    float stretched = X();
    EXPECT_LT(stretched, 0);
    EXPECT_GT(stretched, -300 / 600.f); // rubber band: less than the finger
    ui.PointerUp(0, p + Vec2(320, 0));
    for (int i = 0; i < 60; ++i)
        Step(0.02f);
    EXPECT_NEAR(X(), 0, 1e-3);
}

TEST_F(ScrollTest, TheMouseWheelMovesTheViewUnderIt) {
    scroll->movementType = ScrollMovement::Clamped;
    EXPECT_TRUE(ui.Wheel(Center(view), {0, 5})); // five notches away: 300 units to the left
    EXPECT_NEAR(X(), 0.5f, 1e-4);
    ui.Wheel(Center(view), {0, 10}); // clamped at the end
    EXPECT_NEAR(X(), 1, 1e-4);
    EXPECT_FALSE(ui.Wheel({5, 5}, {0, 1})); // nothing to scroll there
}

TEST_F(ScrollTest, AShortTapStillClicksTheEntry) {
    scroll->SetHorizontalNormalizedPosition(0.5f); // entries 1..3 visible
    Step();
    Vec2 p = Center(view);
    ui.PointerDown(0, p);
    ui.PointerMove(0, p + Vec2(3, 0)); // under the drag threshold
    ui.PointerUp(0, p + Vec2(3, 0));
    EXPECT_EQ(clicked, std::vector<int>{2});
    // Clipped away: the first entry's area outside the view is not clickable.
    Vec2 hidden = Center(entries[0]->gameObject()->GetComponent<RectTransform>());
    EXPECT_FALSE(view->ScreenRect().Contains(hidden));
    EXPECT_EQ(ui.HitTest(hidden).handler, nullptr);
}

} // namespace

namespace {

TEST(ScrollWithoutUiFrameTest, PositionsAreRightBeforeAnyUiFrameRanAndWhileHidden) {
    World world; // no UI system: nothing has laid the canvas out yet
    GameObject* c = world.CreateGameObject("Canvas");
    c->AddComponent<Canvas>();
    // Inside a hidden screen: its rectangles are still there when asked for.
    GameObject* panel = world.CreateGameObject("Screen", c->transform());
    panel->AddComponent<RectTransform>()->Stretch();
    panel->SetActive(false);
    GameObject* v = world.CreateGameObject("Row", panel->transform());
    v->AddComponent<RectTransform>()->sizeDelta = {900, 300};
    auto* scroll = v->AddComponent<ScrollRect>();
    GameObject* content = world.CreateGameObject("Content", v->transform());
    auto* crt = content->AddComponent<RectTransform>();
    crt->SetAnchors({0, 0}, {0, 1});
    crt->pivot = {0, 0.5f};
    crt->sizeDelta = {1500, 0};
    scroll->content = crt;
    scroll->vertical = false;
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-5);
    EXPECT_NEAR(crt->anchoredPosition.x, -300, 1e-3);
}

} // namespace
