// Paged icon rows: the step targets, the buttons at the ends and the animated steps.
#include "game/customisation/ScrollLine.h"
#include "CustomFixture.h"

namespace customtest {
namespace {

using ScrollLineTest = CustomFixture;

// Checks the two pure target functions without a scene. A position close to a step counts as being
// on it: with ratio 0.5, 0.495 goes on to 1 rather than to 0.5, and 0.505 goes back to 0. With
// ratio 0.25, 0.3 is too far from 0.25 to count, so its previous target is 0.25. Targets are not
// clamped: 0 gives -0.5 and 1 gives 1.5.
TEST_F(ScrollLineTest, StepTargetsPassPositionsWithinASlackOfTheirStep) {
    struct Case {
        float position, ratio, next, prev;
    } cases[] = {
        {0, 0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 1, 0},     {1, 0.5f, 1.5f, 0.5f},      {0.495f, 0.5f, 1, 0},
        {0.505f, 0.5f, 1, 0},   {0.25f, 0.5f, 0.5f, 0}, {0.3f, 0.25f, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ScrollLine::NextTarget(c.position, c.ratio), c.next) << c.position;
        EXPECT_FLOAT_EQ(ScrollLine::PrevTarget(c.position, c.ratio), c.prev) << c.position;
    }
    EXPECT_FLOAT_EQ(ScrollLine::NextTarget(0.3f, 0), 0.3f) << "a row too short to scroll stays put";
}

TEST_F(ScrollLineTest, ARowOfFiveStepsByHalvesAndHidesItsButtonsAtTheEnds) {
    BuildHome();
    // The rows' layout is hidden at first; the user switches to it.
    custom->gameObject()->transform()->Find("MenuScroll")->gameObject()->SetActive(true);
    Step();
    ScrollLine* line = world->FindObjectsOfType<ScrollLine>(true)[0];
    ASSERT_EQ(line->content()->childCount(), 5);
    engine::GameObject* next = line->gameObject()->transform()->Find("bNext")->gameObject();
    engine::GameObject* prev = line->gameObject()->transform()->Find("bPrev")->gameObject();
    EXPECT_FALSE(prev->activeSelf());
    // Just short of the middle step, so Next must aim at 1; a target of 0.5 would fail the check
    // below.
    line->scrollRect()->SetHorizontalNormalizedPosition(0.495f);
    line->Next();
    Step(20);
    EXPECT_NEAR(line->scrollRect()->horizontalNormalizedPosition(), 1, 1e-3);
    line->OnScroll({1, 0});
    EXPECT_FALSE(next->activeSelf());
    EXPECT_TRUE(prev->activeSelf());
    line->Prev();
    Step(20);
    EXPECT_NEAR(line->scrollRect()->horizontalNormalizedPosition(), 0.5f, 1e-3);
    // The left end is wider than exactly 0: at 0.2 the previous button is already hidden.
    line->OnScroll({0.2f, 0});
    EXPECT_TRUE(next->activeSelf());
    EXPECT_FALSE(prev->activeSelf());
}

} // namespace
} // namespace customtest
