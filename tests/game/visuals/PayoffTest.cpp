// The win screen's confetti and stars.
#include "game/widgets/Payoff.h"
#include "VisualsFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace visualstest {
namespace {

using PayoffTest = VisualsFixture;

TEST(WinStarsTest, StarsFollowTheHealthKept) {
    struct Case {
        float kept;
        int stars;
    } cases[] = {{0.01f, 1}, {0.39f, 1}, {0.4f, 2}, {0.74f, 2}, {0.75f, 3}, {1.f, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(Morvane::WinStars::StarsFor(c.kept), c.stars) << c.kept;
}

// The scraps start above the screen, fall into it on real time (a paused game too), and are
// all gone after their life; shown again, a new shower falls.
TEST_F(PayoffTest, ConfettiFallsThroughTheScreenAndIsGoneAfterItsLife) {
    engine::GameObject* canvas = Make("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* go = Make("Confetti", canvas->transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    engine::Time::SetTimeScale(0);
    auto* confetti = Add<Morvane::Confetti>(go, {{"count", 12}, {"life", 2}});
    ASSERT_EQ(confetti->live(), 12);
    ASSERT_EQ(go->transform()->childCount(), 12);
    float top = rt->rect().y + rt->rect().h;
    auto lowest = [&] {
        float y = 1e9f;
        for (engine::Transform* c : go->transform()->children())
            y = std::min(y, c->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition.y);
        return y;
    };
    EXPECT_GT(lowest(), top);
    Run(1);
    EXPECT_LT(lowest(), top) << "the shower reached the screen";
    Run(1.2f);
    EXPECT_EQ(confetti->live(), 0);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(confetti->live(), 12);
}

} // namespace
} // namespace visualstest
