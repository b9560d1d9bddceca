// A kill's pop: the fallen body punches and comes back to its exact size, a shockwave runs
// from its feet, and a kill the counter counts sends a "+1" that bumps the kill counter as it
// lands (and only then); an ally's fall counts nothing, and with the layer off nothing shows.
#include "CombatFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/feel/Feel.h"
#include "game/flow/Game.h"
#include "game/flow/Menus.h"

namespace combattest {
namespace {

using Morvane::Feel;
using Morvane::KillPop;

class KillPopTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        engine::Screen::SetSize(390, 844);
        game = MakePlayingGame();
        engine::GameObject* camGo = world->CreateGameObject("Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 12, -10});
        camGo->transform()->LookAt(engine::Vec3(0));
        camGo->AddComponent<engine::Camera>();
        engine::GameObject* canvas = world->CreateGameObject("Canvas");
        canvas->AddComponent<engine::RectTransform>()->Stretch();
        canvas->AddComponent<engine::Canvas>();
        // The game screen with its kill counter near the top.
        engine::GameObject* screen = world->CreateGameObject("MenuGame", canvas->transform());
        screen->AddComponent<engine::RectTransform>()->Stretch();
        engine::GameObject* ui = world->CreateGameObject("UIGame", screen->transform());
        ui->AddComponent<engine::RectTransform>()->Stretch();
        engine::GameObject* counterGo = world->CreateGameObject("KillCounter", ui->transform());
        counterGo->AddComponent<engine::RectTransform>()->sizeDelta = {180, 60};
        engine::GameObject* label = world->CreateGameObject("Text", counterGo->transform());
        label->AddComponent<engine::RectTransform>()->Stretch();
        label->AddComponent<engine::Text>();
        game->menuGame = screen->AddComponent<Morvane::MenuGame>();
        counter = counterGo->transform();
        counter->SetLocalScale(engine::Vec3(0.9f, 0.9f, 1)); // a scale of its own, kept
        counter->gameObject()->GetComponent<engine::RectTransform>()->SetScreenPosition({195, 780});
        engine::GameObject* layer = world->CreateGameObject("Feel", canvas->transform());
        layer->AddComponent<engine::RectTransform>()->Stretch();
        feel = layer->AddComponent<Feel>();
        Frames(2);
    }
    void TearDown() override {
        Feel::SetEnabled(true);
        CombatFixture::TearDown();
    }
    const KillPop& pop() const { return feel->kills(); }

    Morvane::Game* game = nullptr;
    Feel* feel = nullptr;
    engine::Transform* counter = nullptr;
};

TEST_F(KillPopTest, AFallPunchesTheBodyWavesAndACountedKillBumpsTheCounterAsItsTokenLands) {
    struct Case {
        const char* who;
        bool layer;
        bool counted; // a "+1" flies and the counter bumps
    } cases[] = {{"Dinos/EnemyRaptor", true, true},
                 {"Dinos/AllyBaby", true, false},
                 {"Dinos/EnemyRaptor", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + (c.layer ? "" : ", layer off"));
        Feel::SetEnabled(c.layer);
        auto* dino = SpawnDino<Morvane::IADino>(c.who, {1, 0, 2});
        ASSERT_NE(dino, nullptr);
        Frames(2);
        engine::Transform* model = dino->animator()->transform();
        const engine::Vec3 size = model->localScale();
        const int bumps = pop().bumps();
        dino->TakeDamage(1e6f);
        Frames(1);
        if (!c.layer) {
            EXPECT_EQ(model->localScale(), size) << "no punch";
            EXPECT_EQ(pop().wavesShown(), 0);
            EXPECT_EQ(pop().tokensFlying(), 0);
            Step(KillPop::TOKEN_TIME + 0.1f);
            EXPECT_EQ(pop().bumps(), bumps);
            continue;
        }
        EXPECT_GT(model->localScale().y, size.y * 1.1f) << "the body stretches up at once";
        EXPECT_LT(model->localScale().x, size.x) << "and thins as it does";
        EXPECT_EQ(pop().wavesShown(), 1);
        EXPECT_EQ(pop().tokensFlying(), c.counted ? 1 : 0);
        Step(KillPop::TOKEN_TIME - 0.1f);
        EXPECT_EQ(model->localScale(), size) << "the punch ends at the body's own size";
        EXPECT_EQ(pop().wavesShown(), 0) << "the wave is gone";
        EXPECT_EQ(pop().bumps(), bumps) << "the counter waits for the token";
        EXPECT_EQ(counter->localScale(), engine::Vec3(0.9f, 0.9f, 1));
        Step(0.15f);
        EXPECT_EQ(pop().bumps(), bumps + (c.counted ? 1 : 0));
        EXPECT_EQ(pop().tokensFlying(), 0);
        if (c.counted) {
            EXPECT_GT(counter->localScale().x, 0.9f * 1.1f) << "the counter bumps as the token lands";
        }
        Step(KillPop::BUMP_LIFE);
        EXPECT_EQ(counter->localScale(), engine::Vec3(0.9f, 0.9f, 1)) << "and comes back to its own size";
    }
}

TEST_F(KillPopTest, ATokenFliesFromOverTheBodyToTheCounter) {
    auto* dino = SpawnDino<Morvane::IADino>("Dinos/EnemyRaptor", {-3, 0, 1});
    Frames(2);
    dino->TakeDamage(1e6f);
    Frames(1);
    const engine::Vec2 goal = counter->gameObject()->GetComponent<engine::RectTransform>()->ScreenPosition();
    engine::Vec2 first{-1}, last{-1};
    for (engine::Transform* t : feel->transform()->children())
        if (t->gameObject()->name == "KillToken" && t->gameObject()->activeSelf())
            first = t->gameObject()->GetComponent<engine::RectTransform>()->ScreenPosition();
    ASSERT_GE(first.x, 0) << "a token shows";
    EXPECT_LT(first.x, 195) << "over the body, left of the middle";
    EXPECT_LT(first.y, goal.y - 100) << "below the counter";
    Step(KillPop::TOKEN_TIME - 0.05f);
    for (engine::Transform* t : feel->transform()->children())
        if (t->gameObject()->name == "KillToken" && t->gameObject()->activeSelf())
            last = t->gameObject()->GetComponent<engine::RectTransform>()->ScreenPosition();
    EXPECT_LT(glm::distance(last, goal), 40.f) << "it ends at the counter";
}

} // namespace
} // namespace combattest
