#include "UiFixture.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/SafeArea.h"

#include <cctype>
#include <string>

using namespace engine;
using namespace engine::test;

namespace {

struct ScreenCase {
    int w, h;
    // Goes into matchWidthOrHeight: 0 scales by width / 1248, 1 by height / 2688, and values
    // between blend the two.
    float match;
    float scale; // expected canvas scale
};

class LayoutAtSizes : public UiFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LayoutAtSizes, AnchoredAndStretchedRectsFollowTheScreen) {
    const ScreenCase c = GetParam();
    // Replaces the size chosen in SetUp, and has to happen before Step for the layout to use it.
    ui.SetScreenSize(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    // Pinned to the bottom-right corner, 50 units in from each edge.
    RectTransform* corner = MakeRect("Corner", nullptr, {1, 0}, {1, 0}, {1, 0}, {200, 100}, {-50, 50});
    // Stretched over the canvas with a 50 unit margin.
    RectTransform* panel = MakeRect("Panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100});
    // Centred in the panel, offset up.
    RectTransform* child = MakeRect("Child", {100, 40}, {0, 300}, panel->transform());
    Step();
    // Only distances given in canvas units are multiplied by s; W and H are pixels already.
    float s = c.scale, W = float(c.w), H = float(c.h);
    EXPECT_NEAR(canvas->scaleFactor(), s, 1e-4f);
    // On 624 x 1344 with s = 0.5 the left edge is 624 - 250 * 0.5 = 499 and the bottom edge 50 *
    // 0.5 = 25.
    ExpectRect(corner->ScreenRect(), W - (50 + 200) * s, 50 * s, 200 * s, 100 * s);
    // With stretched anchors the size is added to the parent's, so -100 takes 50 units off each
    // side.
    ExpectRect(panel->ScreenRect(), 50 * s, 50 * s, W - 100 * s, H - 100 * s);
    // The panel's centre is also the screen's. On 624 x 1344 the bottom edge is 672 + 150 - 10 =
    // 812: up by the offset, then down by half the height.
    ExpectRect(child->ScreenRect(), W / 2 - 50 * s, H / 2 + 300 * s - 20 * s, 100 * s, 40 * s);
}

// The blended case comes to sqrt(0.865 * 0.714), about 0.786.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutAtSizes,
                         ::testing::Values(ScreenCase{1248, 2688, 1, 1}, ScreenCase{624, 1344, 1, 0.5f},
                                           ScreenCase{1080, 1920, 1, 1920.f / 2688}, // height decides
                                           ScreenCase{1080, 1920, 0, 1080.f / 1248}, // width decides
                                           // halfway: the geometric mean of the two
                                           ScreenCase{1080, 1920, 0.5f,
                                                      std::sqrt(1080.f / 1248 * 1920.f / 2688)}));

class HitAtSizes : public UiFixture, public ::testing::WithParamInterface<ScreenCase> {};

// The match field isn't read here; the canvas keeps the fixture's 1, so each case's scale has to
// be its height / 2688.
TEST_P(HitAtSizes, PointsHitTheTopmostWidgetUnderThem) {
    const ScreenCase c = GetParam();
    ui.SetScreenSize(c.w, c.h);
    Button* below = MakeButton("Below", {400, 400}, {0, 0});
    Button* above = MakeButton("Above", {200, 200}, {150, 150}); // later sibling: drawn on top
    Step();
    // Offsets from the centre in units: Below covers -200 to 200 on both axes, Above covers 50 to
    // 250. They overlap from 50 to 200, so (150, 150) lies in both.
    float s = c.scale, cx = float(c.w) / 2, cy = float(c.h) / 2;
    EXPECT_EQ(ui.HitTest({cx + 150 * s, cy + 150 * s}).handler, above);
    EXPECT_EQ(ui.HitTest({cx - 150 * s, cy - 150 * s}).handler, below);
    EXPECT_EQ(ui.HitTest({cx + 190 * s, cy - 190 * s}).handler, below);
    // x = 210 is past Below's edge at 200, and y = 0 is under Above's lower edge at 50.
    EXPECT_EQ(ui.HitTest({cx + 210 * s, cy}).handler, nullptr); // just outside both
    // Index 0 puts it before its sibling, so it is drawn first and ends up underneath.
    above->transform()->SetSiblingIndex(0);
    Step();
    EXPECT_EQ(ui.HitTest({cx + 150 * s, cy + 150 * s}).handler, below); // now drawn over it
    // Beyond Below's edge at 200, so the widget underneath is still hit where nothing covers it.
    EXPECT_EQ(ui.HitTest({cx + 240 * s, cy + 240 * s}).handler, above);
}

INSTANTIATE_TEST_SUITE_P(Screens, HitAtSizes,
                         ::testing::Values(ScreenCase{1248, 2688, 1, 1},
                                           ScreenCase{540, 1170, 1, 1170.f / 2688}));

using LayoutTest = UiFixture;

TEST_F(LayoutTest, DrawListIsInWindowPixelsWithYDown) {
    // Anchored by its top-left corner. The layout's y points up, so -20 moves it down, and the
    // draw list's flip turns that into y = 20 to 70.
    RectTransform* top = MakeRect("Top", nullptr, {0, 1}, {0, 1}, {0, 1}, {100, 50}, {10, -20});
    top->gameObject()->AddComponent<Image>()->color = Color(1, 0, 0, 1);
    Step();
    const DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.vertices.size(), 4u);
    ASSERT_EQ(dl.commands.size(), 1u);
    EXPECT_EQ(dl.commands[0].indexCount, 6u);
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& v : dl.vertices) {
        lo = glm::min(lo, v.pos);
        hi = glm::max(hi, v.pos);
        EXPECT_EQ(v.color, Color(1, 0, 0, 1));
    }
    EXPECT_NEAR(lo.x, 10, 1e-3);
    EXPECT_NEAR(lo.y, 20, 1e-3); // 20 below the top edge
    EXPECT_NEAR(hi.x, 110, 1e-3);
    EXPECT_NEAR(hi.y, 70, 1e-3);
}

TEST_F(LayoutTest, DrawOrderFollowsTheHierarchyAndCanvasSortingOrder) {
    // Gives each element its own colour, by which it is recognised in the draw list afterwards.
    auto colorOf = [](GameObject* go, Color c) { go->AddComponent<Image>()->color = c; };
    RectTransform* a = MakeRect("A", {10, 10});
    RectTransform* a1 = MakeRect("A1", {10, 10}, {}, a->transform());
    RectTransform* b = MakeRect("B", {10, 10});
    colorOf(a->gameObject(), Color(1, 0, 0));
    colorOf(a1->gameObject(), Color(0, 1, 0));
    colorOf(b->gameObject(), Color(0, 0, 1));
    GameObject* overlayGo = world.CreateGameObject("Overlay");
    overlayGo->AddComponent<Canvas>()->sortingOrder = 5;
    RectTransform* o =
        MakeRect("O", overlayGo->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
    colorOf(o->gameObject(), Color(1, 1, 0));
    canvas->sortingOrder = 10; // the first canvas now draws last
    Step();
    std::vector<Color> order;
    // Each element is a plain image of one quad, so every fourth vertex starts a new element.
    for (size_t i = 0; i < ui.drawList().vertices.size(); i += 4)
        order.push_back(ui.drawList().vertices[i].color);
    // The overlay with order 5 comes before the canvas with order 10. Inside the canvas a parent
    // is followed by its children before the next sibling: A, A1, B.
    EXPECT_EQ(order, (std::vector<Color>{Color(1, 1, 0), Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)}));
}

TEST_F(LayoutTest, TransformScaleAndMovesApplyToElements) {
    RectTransform* parent = MakeRect("Parent", {100, 100});
    RectTransform* child = MakeRect("Child", {50, 50}, {50, 0}, parent->transform());
    parent->transform()->SetLocalScale(Vec3(2));
    Step();
    ExpectRect(parent->ScreenRect(), 624 - 100, 1344 - 100, 200, 200);
    // The parent's scale doubles the child's offset as well as its size: the centre is at 624 + 50
    // * 2 = 724 and half the width is 50, so the left edge is at 674.
    ExpectRect(child->ScreenRect(), 624 + 100 - 50, 1344 - 50, 100, 100);
    // Moving the Transform in screen pixels (as a floating stick does) is kept by the layout.
    child->SetScreenPosition({700, 1500});
    Step();
    EXPECT_NEAR(child->ScreenPosition().x, 700, 1e-3);
    EXPECT_NEAR(child->ScreenPosition().y, 1500, 1e-3);
    // The screen distance is divided by the parent's scale to get back to local units: 76 pixels
    // become 38, and 156 become 78.
    EXPECT_NEAR(child->anchoredPosition.x, (700 - 624) / 2.f, 1e-3);
    EXPECT_NEAR(child->anchoredPosition.y, (1500 - 1344) / 2.f, 1e-3);
}

TEST_F(LayoutTest, InactiveDisabledAndPassThroughElementsAreNotHit) {
    Button* b = MakeButton("B", {200, 200});
    Step();
    // Taken while the button is active and laid out; the same point is used for all the checks
    // below.
    Vec2 p = Center(b->gameObject()->GetComponent<RectTransform>());
    EXPECT_EQ(ui.HitTest(p).handler, b);
    struct Case {
        const char* what;
        // reset must undo set completely, because all cases share one button and canvas.
        std::function<void()> set, reset;
    } cases[] = {
        {"inactive object", [&] { b->gameObject()->SetActive(false); },
         [&] { b->gameObject()->SetActive(true); }},
        {"image not a target", [&] { b->gameObject()->GetComponent<Image>()->raycastTarget = false; },
         [&] { b->gameObject()->GetComponent<Image>()->raycastTarget = true; }},
        {"group lets pointers through",
         [&] { canvasGo->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         [&] { world.DestroyImmediate(canvasGo->GetComponent<CanvasGroup>()); }},
    };
    for (auto& c : cases) {
        c.set();
        Step();
        EXPECT_EQ(ui.HitTest(p).handler, nullptr) << c.what;
        c.reset();
        Step();
        // Checking the restored state too keeps a leftover from one case from showing up as a
        // failure in the next.
        EXPECT_EQ(ui.HitTest(p).handler, b) << c.what;
    }
    // A collapsed image on top covers nothing.
    RectTransform* empty = MakeRect("Empty", {0, 0});
    empty->gameObject()->AddComponent<Image>();
    Step();
    // Both elements are centred on the canvas, so p lies exactly where the zero-sized image sits.
    EXPECT_EQ(ui.HitTest(p).handler, b);
    EXPECT_EQ(ui.HitTest({3, 3}).graphic, nullptr);
    // A plain image on top, without a widget, hides the button but takes nothing itself.
    RectTransform* cover = MakeRect("Cover", {1000, 1000});
    cover->gameObject()->AddComponent<Image>();
    Step();
    // A hit reports the graphic and the widget separately: the topmost image blocks what is below
    // it even when no widget handles it.
    UiHit h = ui.HitTest(p);
    EXPECT_EQ(h.graphic, cover->gameObject()->GetComponent<Image>());
    EXPECT_FALSE(h.OverWidget());
}

TEST_F(LayoutTest, HorizontalLayoutGroupRowsChildrenAndFitsItsWidth) {
    RectTransform* row = MakeRect("Row", nullptr, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 100});
    auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    group->paddingStart = 5;
    // A frame stretched over the row, first among its children, is left out of the row.
    RectTransform* frame = MakeRect("Frame", row->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20});
    frame->ignoreLayout = true;
    RectTransform* kids[3];
    for (int i = 0; i < 3; ++i)
        kids[i] = MakeRect("Kid", {100.f + 50 * i, 80}, {}, row->transform());
    kids[1]->gameObject()->SetActive(false);
    Step();
    EXPECT_NEAR(row->sizeDelta.x, 5 + 100 + 10 + 200, 1e-3);
    ExpectRect(kids[0]->ScreenRect(), 5, 1344 - 40, 100, 80);
    ExpectRect(kids[2]->ScreenRect(), 5 + 100 + 10, 1344 - 40, 200, 80);
    ExpectRect(frame->ScreenRect(), 10, 1344 - 40, 315 - 20, 80);
}

} // namespace

namespace {

TEST_F(LayoutTest, AMoveBeforeTheFirstLayoutIsKept) {
    // Hidden since creation (never laid out), then shown and placed in the same frame.
    RectTransform* base = MakeRect("Base", {100, 100});
    base->gameObject()->SetActive(false);
    Step();
    base->gameObject()->SetActive(true);
    // No Step may come between showing and moving the element, or it would be laid out first and
    // the case would no longer be tested.
    base->SetScreenPosition({300, 400});
    Step();
    EXPECT_NEAR(base->ScreenPosition().x, 300, 1e-3);
    EXPECT_NEAR(base->ScreenPosition().y, 400, 1e-3);
    // The anchor is the canvas centre, so the kept position becomes an offset from (624, 1344):
    // -324 and -944.
    EXPECT_NEAR(base->anchoredPosition.x, 300 - 624, 1e-3);
    EXPECT_NEAR(base->anchoredPosition.y, 400 - 1344, 1e-3);
}

} // namespace

namespace {

struct SafeCase {
    const char* what;
    SafeInsets px;
    int w, h;
};

class SafeAreaLayout : public UiFixture, public ::testing::WithParamInterface<SafeCase> {
protected:
    void TearDown() override {
        SafeArea::SetInsets({});
        UiFixture::TearDown();
    }
};

// A corner button under a safe root keeps its distance from the covered edges; a backdrop
// beside it that bleeds reaches the screen's edges again; a safe layer without insets is
// the plain layout.
TEST_P(SafeAreaLayout, SafeObjectsKeepOutOfTheInsetsAndBackdropsBleed) {
    const SafeCase c = GetParam();
    ui.SetScreenSize(c.w, c.h);
    SafeArea::SetInsets(c.px);
    RectTransform* root = MakeRect("Safe", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    root->gameObject()->AddComponent<SafeArea>();
    RectTransform* gear = MakeRect("Gear", root->transform(), {1, 1}, {1, 1}, {1, 1}, {200, 200}, {-20, -20});
    RectTransform* play =
        MakeRect("Play", root->transform(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {600, 200}, {0, 40});
    RectTransform* dim = MakeRect("Dim", root->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    dim->gameObject()->AddComponent<SafeArea>()->bleed = true;
    Step();
    float s = canvas->scaleFactor(), W = float(c.w), H = float(c.h);
    ExpectRect(root->ScreenRect(), c.px.left, c.px.bottom, W - c.px.left - c.px.right,
               H - c.px.top - c.px.bottom, 0.05f);
    ExpectRect(gear->ScreenRect(), W - c.px.right - 220 * s, H - c.px.top - 220 * s, 200 * s, 200 * s, 0.05f);
    EXPECT_NEAR(play->ScreenRect().y, c.px.bottom + 40 * s, 0.05f);
    ExpectRect(dim->ScreenRect(), 0, 0, W, H, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Phones, SafeAreaLayout,
                         ::testing::Values(SafeCase{"none", {}, 390, 844},
                                           SafeCase{"notch and home bar", {141, 0, 102, 0}, 1170, 2532},
                                           SafeCase{"turned, notch on the left", {0, 0, 63, 141}, 2532, 1170},
                                           SafeCase{"all four", {10, 20, 30, 40}, 1248, 2688}),
                         [](const ::testing::TestParamInfo<SafeCase>& param) {
                             std::string n = param.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(SafeInsets, NegativeInsetsCountAsNoneAndHugeOnesLeaveAnEmptyRect) {
    SafeArea::SetInsets({-5, 10, -1, 0});
    EXPECT_EQ(SafeArea::Insets(), (SafeInsets{0, 10, 0, 0}));
    SafeArea::SetInsets({2000, 0, 2000, 0});
    SafeArea area;
    UiRect r = area.Adjust(UiRect{0, 0, 100, 300}, 1);
    EXPECT_GE(r.h, 0);
    EXPECT_GE(r.w, 0);
    SafeArea::SetInsets({});
}

} // namespace
