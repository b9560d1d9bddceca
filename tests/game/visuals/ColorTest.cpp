// Blinking along a gradient, switching pictures, and timed tints that come back.
#include "VisualsFixture.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Graphic.h"
#include "game/widgets/VisualColors.h"

namespace visualstest {
namespace {

using engine::Color;
using Morvane::Gradient;

using ColorTest = VisualsFixture;

// Colour and alpha are both interpolated between the two keys around the time asked for. Before
// the first key and after the last, the nearest key's colour holds, and a gradient with no key
// gives white.
TEST_F(ColorTest, GradientInterpolatesBetweenSortedKeysAndHoldsPastTheEnds) {
    Gradient g;
    EXPECT_EQ(g.Evaluate(0.5f), Color::White()) << "no key";
    // Out of order on purpose: keys are read by time.
    g.colorKeys = {{{0, 0, 1, 1}, 1.f}, {{1, 0, 0, 1}, 0.2f}, {{0, 1, 0, 0}, 0.6f}};
    struct Case {
        float t;
        Color expected;
    };
    // With keys at 0.2, 0.6 and 1, the time 0.4 is halfway from red to transparent green, hence
    // half of each and alpha 0.5. In the same way 0.8 is halfway from green to blue. The times -1
    // and 3 lie outside the keys and get the red and the blue end.
    for (Case c : {Case{-1, {1, 0, 0, 1}}, Case{0.2f, {1, 0, 0, 1}}, Case{0.4f, {0.5f, 0.5f, 0, 0.5f}},
                   Case{0.8f, {0, 0.5f, 0.5f, 0.5f}}, Case{1, {0, 0, 1, 1}}, Case{3, {0, 0, 1, 1}}}) {
        SCOPED_TRACE(c.t);
        ExpectNear(g.Evaluate(c.t), c.expected);
    }
}

TEST_F(ColorTest, ColorBlinkFollowsTheGradientWhileActiveAndStopsWhenHidden) {
    const nlohmann::json gradient = {
        {"colorKeys", {{{"color", "#FF0000"}, {"time", 0}}, {{"color", "#0000FF"}, {"time", 1}}}}};
    engine::GameObject* go = FromJson(
        {{"name", "Lock"},
         {"components",
          {{{"type", "Image"}},
           {{"type", "ColorBlink"}, {"_img", "."}, {"_g", gradient}, {"_duration", 2}, {"_isYoyo", true}}}}});
    ASSERT_NE(go, nullptr);
    auto* img = go->GetComponent<engine::Image>();
    Gradient g;
    g.colorKeys = {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}};
    // The blink is compared with the gradient read at the eased progress. The elapsed time is
    // divided by the 2 s duration, so 0.3 s enters the Flash curve as 0.15.
    auto expected = [&](float elapsed) {
        return g.Evaluate(engine::Evaluate(engine::Ease::Flash, elapsed / 2, 2, 1.70158f, 0));
    };
    Run(0.3f);
    ExpectNear(img->color, expected(0.3f));
    EXPECT_NE(img->color, Color(1, 0, 0, 1)) << "it has moved along the gradient";
    go->SetActive(false);
    // The colour is taken after hiding, so the check is only that nothing moves it during the next
    // 0.5 s, whatever hiding itself does to it.
    const Color held = img->color;
    Run(0.5f);
    EXPECT_EQ(img->color, held);
}

TEST_F(ColorTest, ALockedPartIconsUnlockButtonBlinks) {
    engine::GameObject* icon = engine::InstantiateTemplate("Parts/Menu/IconPart");
    ASSERT_NE(icon, nullptr);
    engine::Transform* lock = icon->transform()->Find("Lock");
    ASSERT_NE(lock, nullptr);
    auto* button = lock->Find("bUnlock")->gameObject()->GetComponent<engine::Image>();
    // The idle colour must be read before the lock is activated and any frame runs, or the blink
    // could already have changed it.
    const Color idle = button->color;
    lock->gameObject()->SetActive(true);
    Run(0.3f);
    EXPECT_NE(button->color, idle);
    EXPECT_EQ(engine::Debug::ErrorCount(), 0);
}

TEST_F(ColorTest, ImageSwitchShowsOnlyValidIndexes) {
    engine::GameObject* go =
        FromJson({{"name", "Sound"},
                  {"components",
                   {{{"type", "Image"}, {"sprite", "Icons/Start"}},
                    {{"type", "ImageSwitch"}, {"_img", "."}, {"_sprites", {"Icons/On", "Icons/Off"}}}}}});
    ASSERT_NE(go, nullptr);
    auto* img = go->GetComponent<engine::Image>();
    auto* s = go->GetComponent<Morvane::ImageSwitch>();
    struct Case {
        int id;
        const char* expected;
    };
    // The cases share one image, so their order matters. With two sprites only 0 and 1 are valid:
    // 2 and -1 leave the starting picture, 1 and then 0 switch it, and 99 leaves what 0 has set.
    for (Case c : {Case{2, "Icons/Start"}, Case{-1, "Icons/Start"}, Case{1, "Icons/Off"}, Case{0, "Icons/On"},
                   Case{99, "Icons/On"}}) {
        s->SwitchImage(c.id);
        EXPECT_EQ(img->sprite.path, c.expected) << "id " << c.id;
    }
}

// The changer and the renderer sit on the same object, so a recursive change started from the
// changer reaches this body as well as its children.
class ColorChangerTest : public ColorTest {
protected:
    void SetUp() override {
        ColorTest::SetUp();
        engine::GameObject* go = Make("Dino");
        changer = Add<Morvane::ColorChanger>(go);
        body = Add<engine::MeshRenderer>(go);
        body->SetColor(INITIAL);
    }
    static constexpr Color INITIAL{0.2f, 0.4f, 0.6f, 0.8f};
    // The alpha of the colour asked for is never used.
    static constexpr Color RED_ASKED{1, 0, 0, 0.1f};
    // The expected flash colour takes the requested red, green and blue but keeps the renderer's
    // own alpha, 0.8 rather than 0.1.
    static constexpr Color RED{1, 0, 0, INITIAL.a};
    Morvane::ColorChanger* changer = nullptr;
    engine::MeshRenderer* body = nullptr;
};

// The flash has three phases: 0.2 s to red, 0.5 s held, so until 0.7 s, then 0.4 s back, ending at
// 1.1 s. The runs add up to one sample in each phase and one after the end.
TEST_F(ColorChangerTest, FlashGoesHoldsAndComesBackTwiceAsSlowly) {
    changer->ChangeColor(body, RED_ASKED, 0.2f, 0.5f);
    Run(0.1f);
    EXPECT_GT(body->color().r, INITIAL.r);
    EXPECT_LT(body->color().r, 1.f);
    EXPECT_FLOAT_EQ(body->color().a, INITIAL.a);
    Run(0.2f); // 0.3 s
    ExpectNear(body->color(), RED);
    Run(0.35f); // 0.65 s: still held
    ExpectNear(body->color(), RED);
    Run(0.2f); // 0.85 s: on the 0.4 s way back
    EXPECT_LT(body->color().r, 1.f);
    // At 0.85 s the return is 0.15 s old. On a linear blend from 1 to 0.2, a 0.4 s return would
    // stand at 0.7, while a 0.2 s one would already be down to 0.4, which is why 0.4 is the limit.
    EXPECT_GT(body->color().r, 0.4f) << "the way back is slower than the way there";
    Run(0.35f); // 1.2 s
    ExpectNear(body->color(), INITIAL);
    Run(3);
    {
        SCOPED_TRACE("it comes back once");
        ExpectNear(body->color(), INITIAL);
    }
}

TEST_F(ColorChangerTest, TheHoldCountsGameTime) {
    changer->ChangeColor(body, RED_ASKED, 0.2f, 0.5f);
    Run(0.3f);
    // The freeze starts 0.1 s into the hold. Two seconds of frames at time scale 0 would outlast
    // the hold and the return if either counted real time. Afterwards 0.4 s of hold and 0.4 s of
    // return remain, which fit in the last second.
    engine::Time::SetTimeScale(0);
    Run(2);
    ExpectNear(body->color(), RED);
    engine::Time::SetTimeScale(1);
    Run(1);
    ExpectNear(body->color(), INITIAL);
}

TEST_F(ColorChangerTest, WithoutTransitionTheColourJumpsBothWays) {
    changer->ChangeColor(body, RED_ASKED, 0, 0.5f);
    // No frame has run yet: with a transition time of 0 the colour is set inside the call itself.
    // The return is a jump too, so 0.6 s is enough to see the initial colour again.
    ExpectNear(body->color(), RED);
    Run(0.4f);
    ExpectNear(body->color(), RED);
    Run(0.2f);
    ExpectNear(body->color(), INITIAL);
}

TEST_F(ColorChangerTest, NoDurationMeansTheColourNeverReturns) {
    struct Case {
        float transitionTime, duration;
    };
    for (Case c : {Case{0, 0}, Case{0, -1}, Case{0.2f, 0}, Case{0.2f, -1}}) {
        SCOPED_TRACE(testing::Message() << c.transitionTime << " / " << c.duration);
        // The previous case leaves the body red for good, so each case has to start again from the
        // initial colour. Otherwise the check would pass even if the call did nothing.
        body->SetColor(INITIAL);
        changer->ChangeColor(body, RED_ASKED, c.transitionTime, c.duration);
        Run(3);
        ExpectNear(body->color(), RED);
    }
}

TEST_F(ColorChangerTest, EveryRendererOfTheHierarchyFlashesAndGetsItsOwnColourBack) {
    engine::GameObject* head = Make("Head", body->transform());
    auto* headRenderer = Add<engine::MeshRenderer>(head);
    const Color headColor{0.9f, 0.9f, 0.1f, 1};
    headRenderer->SetColor(headColor);
    engine::GameObject* hidden = Make("Hidden", head->transform());
    auto* hiddenRenderer = Add<engine::MeshRenderer>(hidden);
    // The inactive grandchild shows that the recursive change does not skip hidden objects. It was
    // never given a colour, so it starts white with alpha 1 and must return to white.
    hidden->SetActive(false);
    changer->ChangeColorRec(RED_ASKED, 0.1f, 0.2f);
    // At 0.2 s the flash is in its hold, which lasts from 0.1 to 0.3 s. The return then takes 0.2
    // s, so all is over by 0.5 s, well within the next run.
    Run(0.2f);
    ExpectNear(body->color(), RED);
    ExpectNear(headRenderer->color(), {1, 0, 0, headColor.a});
    ExpectNear(hiddenRenderer->color(), {1, 0, 0, 1});
    Run(1);
    ExpectNear(body->color(), INITIAL);
    ExpectNear(headRenderer->color(), headColor);
    ExpectNear(hiddenRenderer->color(), Color::White());

    engine::Material gold;
    gold.color = {1, 0.8f, 0, 1};
    // The walk starts at the head, so the head and its hidden child turn gold while the body above
    // them keeps its colour.
    changer->SetMatRec(head->transform(), gold);
    EXPECT_EQ(headRenderer->color(), gold.color);
    EXPECT_EQ(hiddenRenderer->color(), gold.color);
    {
        SCOPED_TRACE("only the given hierarchy");
        ExpectNear(body->color(), INITIAL);
    }
}

TEST_F(ColorChangerTest, ARendererOrChangerGoneMidFlashIsHarmless) {
    changer->ChangeColor(body, RED_ASKED, 0.2f, 0.5f);
    engine::GameObject* other = Make("Other");
    auto* otherRenderer = Add<engine::MeshRenderer>(other);
    // With no transition this renderer is red at once and has a return pending at 0.5 s.
    // Destroying it now leaves that return without a target.
    changer->ChangeColor(otherRenderer, RED_ASKED, 0, 0.5f);
    engine::Destroy(other);
    Run(0.3f);
    // At 0.3 s the body is being held red. Destroying the changer here drops the pending return,
    // so the body stays red even though the next 2 s go well past the time it was due.
    engine::Destroy(changer);
    Run(2);
    {
        SCOPED_TRACE("the return belonged to the changer");
        ExpectNear(body->color(), RED);
    }
    EXPECT_EQ(engine::Debug::ErrorCount(), 0);
}

} // namespace
} // namespace visualstest
