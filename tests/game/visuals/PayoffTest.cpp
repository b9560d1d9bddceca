// The win screen's confetti, stars and the light round the new part.
#include "game/widgets/Payoff.h"
#include "VisualsFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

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

// The rays turn on real time (a paused game too); the band waits for the bar to fill, crosses
// the face from left to right, hides between sweeps, and a new showing starts over.
TEST_F(PayoffTest, TheRaysTurnAndTheBandSweepsAcrossTheFaceBetweenPauses) {
    engine::GameObject* canvas = Make("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* frame = Make("Picture", canvas->transform());
    frame->AddComponent<engine::RectTransform>();
    engine::GameObject* rays = Make("Rays", frame->transform());
    rays->AddComponent<engine::RectTransform>();
    engine::GameObject* band = Make("Band", frame->transform());
    auto* bandRect = band->AddComponent<engine::RectTransform>();
    engine::Time::SetTimeScale(0);
    auto* shine = Add<Morvane::WinShine>(
        frame, {{"sweepDelay", 1}, {"sweepEvery", 2}, {"sweepTime", 0.5f}, {"reach", 400}});
    shine->rays = rays->transform();
    shine->band = bandRect;
    frame->SetActive(false);
    frame->SetActive(true);
    EXPECT_FALSE(band->activeSelf()) << "no sweep before the bar has filled";
    Run(0.95f);
    EXPECT_FALSE(band->activeSelf());
    const float turned = glm::degrees(glm::eulerAngles(rays->transform()->localRotation()).z);
    EXPECT_NEAR(turned, -shine->turnSpeed * 0.95f, 0.5f) << "clockwise, on real time";
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        Run(0.1f);
        ASSERT_TRUE(band->activeSelf()) << i;
        xs.push_back(bandRect->anchoredPosition.x);
    }
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << "left to right";
    EXPECT_LT(xs.front(), -200.f);
    EXPECT_GT(xs.back(), 200.f);
    Run(0.5f);
    EXPECT_FALSE(band->activeSelf()) << "hidden between sweeps";
    Run(1.2f);
    EXPECT_TRUE(band->activeSelf()) << "the next sweep";
    frame->SetActive(false);
    frame->SetActive(true);
    EXPECT_FALSE(band->activeSelf()) << "a new showing waits again";
    EXPECT_EQ(shine->sweep(), -1.f);
}

} // namespace
} // namespace visualstest
