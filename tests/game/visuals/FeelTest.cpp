// The feedback layer: damage numbers sized by the blow and coloured by the side that took it,
// the hit-stop and the slow-motion look (pictures only), the shake and its setting, and what
// an unknown cue or a switched-off layer does.
#include "game/feel/Feel.h"
#include "VisualsFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Screen.h"
#include "engine/render/Effects.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Player.h"
#include "game/flow/Game.h"

namespace visualstest {
namespace {

using Morvane::Blow;
using Morvane::Feel;
using Morvane::FeelSide;

class FeelTest : public VisualsFixture {
protected:
    void SetUp() override {
        VisualsFixture::SetUp();
        engine::GameObject* camGo = Make("Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 10, -12});
        camGo->transform()->LookAt(engine::Vec3(0));
        camera = camGo->AddComponent<engine::Camera>();
        engine::GameObject* canvas = Make("Canvas");
        canvas->AddComponent<engine::RectTransform>()->Stretch();
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* layer = Make("Feel", canvas->transform());
        layer->AddComponent<engine::RectTransform>()->Stretch();
        feel = Add<Feel>(layer);
        Run(DT);
    }
    void TearDown() override {
        Feel::SetEnabled(true);
        VisualsFixture::TearDown();
    }
    engine::Camera* camera = nullptr;
    Feel* feel = nullptr;
};

TEST_F(FeelTest, ANumberShowsTheDamageSizedByItAndColouredBySide) {
    struct Case {
        float damage;
        FeelSide side;
        const char* shown; // "" for no number
    } cases[] = {{12, FeelSide::Enemy, "12"},
                 {90.4f, FeelSide::Own, "90"},
                 {0.2f, FeelSide::Enemy, ""},
                 {-5, FeelSide::Own, ""},
                 {1e6f, FeelSide::Enemy, "1000000"}};
    int lastSize = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        const int before = feel->numbersShown();
        Feel::Hit({{0, 1, 0}, c.damage, c.side});
        Run(DT);
        if (!*c.shown) {
            EXPECT_EQ(feel->numbersShown(), before) << "a heal or a scratch shows no number";
            continue;
        }
        EXPECT_EQ(feel->lastNumber(), c.shown);
        const engine::Color colour = feel->lastNumberColor();
        if (c.side == FeelSide::Own)
            EXPECT_GT(colour.r, colour.g * 2) << "the user's side bleeds red";
        else
            EXPECT_GT(colour.g, colour.b * 2) << "the computer's side shows gold";
        EXPECT_GE(feel->lastNumberSize(), lastSize) << "a bigger blow never shows smaller";
        lastSize = feel->lastNumberSize();
    }
    EXPECT_LE(lastSize, 128) << "a huge blow still fits the screen";
    Run(Feel::NUMBER_LIFE + 0.1f);
    EXPECT_EQ(feel->numbersShown(), 0) << "numbers are gone once their time is up";
}

TEST_F(FeelTest, AHeavyHitFreezesThePicturesBrieflyAndABossDeathSlowsThem) {
    Feel::Hit({{0, 1, 0}, 10, FeelSide::Enemy});
    Run(DT);
    EXPECT_FALSE(engine::Animator::poseHold()) << "a light hit does not stop";
    Feel::Hit({{0, 1, 0}, Feel::HEAVY_DAMAGE, FeelSide::Enemy});
    Run(DT);
    EXPECT_TRUE(engine::Animator::poseHold());
    EXPECT_EQ(engine::ParticleSystem::presentationScale(), 0.f);
    const float gameTime = engine::Time::time();
    Run(0.2f);
    EXPECT_FALSE(engine::Animator::poseHold()) << "the hit-stop is short";
    EXPECT_EQ(engine::ParticleSystem::presentationScale(), 1.f);
    EXPECT_NEAR(engine::Time::time() - gameTime, 0.2f, 1e-3f) << "game time never stopped";
    Feel::Ask("boss death", {{0, 0, 0}});
    Run(0.5f);
    EXPECT_TRUE(feel->slowMotion());
    EXPECT_GT(engine::ParticleSystem::presentationScale(), 0.f);
    EXPECT_LT(engine::ParticleSystem::presentationScale(), 1.f);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    Run(1.5f);
    EXPECT_FALSE(feel->slowMotion());
    EXPECT_EQ(engine::ParticleSystem::presentationScale(), 1.f);
}

TEST_F(FeelTest, TheShakeMovesThePictureNotTheCameraAndTheSettingTurnsItOff) {
    const engine::Vec3 at = camera->transform()->position();
    Feel::Hit({{0, 1, 0}, 80, FeelSide::Own});
    Run(DT);
    EXPECT_GT(feel->shakeStrength(), 0.f);
    EXPECT_GT(glm::length(camera->shake), 0.f);
    ExpectNear(camera->transform()->position(), at);
    Run(1);
    EXPECT_EQ(feel->shakeStrength(), 0.f) << "the shake dies away";
    engine::Prefs::SetInt(Feel::SHAKE_KEY, 0);
    Feel::Hit({{0, 1, 0}, 80, FeelSide::Own});
    Run(DT);
    EXPECT_EQ(feel->shakeStrength(), 0.f);
    EXPECT_EQ(glm::length(camera->shake), 0.f);
    EXPECT_EQ(feel->lastNumber(), "80") << "the numbers stay";
}

TEST_F(FeelTest, AnUnknownCueIsReportedAndASwitchedOffLayerShowsNothing) {
    Feel::Ask("tickle", {{0, 1, 0}, 50});
    EXPECT_TRUE(engine::Debug::Contains("Feel: no cue named 'tickle'"));
    EXPECT_EQ(feel->numbersShown(), 0);
    Feel::SetEnabled(false);
    Feel::Hit({{0, 1, 0}, 80, FeelSide::Enemy});
    Run(DT);
    EXPECT_EQ(feel->numbersShown(), 0);
    EXPECT_FALSE(engine::Animator::poseHold());
    EXPECT_EQ(feel->shakeStrength(), 0.f);
}

// A boss's fall flashes the screen at once, then its reward pops up over the boss and flies
// to the user's dinosaur, where it is gone. With the layer off nothing shows, but the same
// objects are made (a game makes the same objects either way).
TEST_F(FeelTest, ABossFallFlashesAndItsRewardFliesFromTheBossToTheUsersDinosaur) {
    engine::GameObject* user = Make("Player");
    user->transform()->SetPosition({5, 0, 0});
    Add<Morvane::Player>(user);
    const engine::Vec3 boss(-5, 0, 4);
    const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
    auto onScreen = [&](engine::Vec3 p) {
        const engine::Vec3 s = camera->WorldToScreenPoint(p, w, h);
        return engine::Vec2(s.x, h - s.y);
    };
    const engine::Vec2 overBoss = onScreen(boss + engine::Vec3(0, 4, 0));
    const engine::Vec2 overUser = onScreen(user->transform()->position() + engine::Vec3(0, 2, 0));
    ASSERT_GT(glm::distance(overBoss, overUser), 100.f);

    Feel::SetEnabled(false);
    const size_t before = feel->transform()->childCount();
    Feel::BossFell(boss);
    Run(0.5f);
    EXPECT_EQ(feel->flashAlpha(), 0.f);
    EXPECT_FALSE(feel->rewardShown()) << "a switched-off layer shows nothing";
    const size_t made = feel->transform()->childCount();
    EXPECT_GT(made, before) << "but makes its objects all the same";

    Feel::SetEnabled(true);
    Feel::BossFell(boss);
    Run(DT);
    EXPECT_GT(feel->flashAlpha(), 0.5f) << "the flash is there at once";
    EXPECT_FALSE(feel->rewardShown()) << "the reward waits out the hit-stop";
    Run(0.5f);
    EXPECT_LT(feel->flashAlpha(), 0.01f) << "the flash is brief";
    ASSERT_TRUE(feel->rewardShown());
    EXPECT_LT(glm::distance(feel->rewardAt(), overBoss), 20.f) << "the reward shows over the boss";
    Run(1.1f);
    ASSERT_TRUE(feel->rewardShown());
    EXPECT_LT(glm::distance(feel->rewardAt(), overUser), 0.25f * glm::distance(overBoss, overUser))
        << "and reaches the user's dinosaur";
    Run(0.5f);
    EXPECT_FALSE(feel->rewardShown()) << "where it is gone";
    Feel::BossFell(boss);
    EXPECT_EQ(feel->transform()->childCount(), made) << "a second fall reuses the same objects";
}

// The reward flies with fading copies behind it, none before it flies or once it has landed,
// and its landing sends a shockwave from the user's dinosaur's feet.
TEST_F(FeelTest, TheBossRewardFliesWithATrailAndLandsWithAShockwave) {
    engine::GameObject* user = Make("Player");
    user->transform()->SetPosition({5, 0, 0});
    Add<Morvane::Player>(user);
    Feel::BossFell({-5, 0, 4});
    Run(0.5f);
    ASSERT_TRUE(feel->rewardShown());
    EXPECT_EQ(feel->rewardTrailShown(), 0) << "no trail while it hangs over the boss";
    engine::Vec2 start = feel->rewardAt();
    Run(0.8f);
    ASSERT_TRUE(feel->rewardShown());
    EXPECT_EQ(feel->rewardTrailShown(), Feel::REWARD_TRAIL) << "in flight it trails";
    const engine::Vec2 now = feel->rewardAt();
    for (engine::Transform* t : feel->transform()->children()) {
        if (t->gameObject()->name != "BossRewardTrail" || !t->gameObject()->activeSelf()) continue;
        const engine::Vec2 copy = t->gameObject()->GetComponent<engine::RectTransform>()->ScreenPosition();
        EXPECT_LT(glm::distance(copy, start), glm::distance(now, start)) << "the copies lie behind it";
        EXPECT_LT(t->localScale().x, feel->transform()->Find("BossReward")->localScale().x) << "smaller";
    }
    EXPECT_EQ(feel->kills().wavesShown(), 0);
    Run(0.45f);
    EXPECT_FALSE(feel->rewardShown());
    EXPECT_EQ(feel->rewardTrailShown(), 0) << "the trail goes with it";
    EXPECT_EQ(feel->kills().wavesShown(), 1) << "the landing's shockwave";
}

// The last blow's number must not float over the win or lose screen, and none shows there;
// the next fight shows them again.
TEST_F(FeelTest, TheEndScreensClearTheNumbersAndTheNextFightShowsThem) {
    using States = Morvane::Game::States;
    auto* game = Add<Morvane::Game>(Make("Game"));
    for (States end : {States::Lose, States::Win}) {
        SCOPED_TRACE(Morvane::Game::StateName(end));
        game->SetState(States::Playing);
        Feel::Hit({{0, 1, 0}, 30, FeelSide::Enemy});
        Run(DT);
        ASSERT_EQ(feel->numbersShown(), 1);
        game->SetState(end);
        Run(DT);
        EXPECT_EQ(feel->numbersShown(), 0) << "the number in the air is gone";
        Feel::Hit({{0, 1, 0}, 30, FeelSide::Own});
        Run(DT);
        EXPECT_EQ(feel->numbersShown(), 0) << "a late blow shows none";
    }
    game->SetState(States::Playing);
    Feel::Hit({{0, 1, 0}, 30, FeelSide::Enemy});
    Run(DT);
    EXPECT_EQ(feel->numbersShown(), 1);
}

} // namespace
} // namespace visualstest
