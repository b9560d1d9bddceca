// Life bars: the fill follows the health fraction and never goes below empty, and the bar
// turns toward the camera with its fill in front of its frame, emptying toward the right.
#include <cmath>
#include <limits>

#include "ActorsFixture.h"
#include "game/combat/IADino.h"
#include "game/combat/LifeBarUi.h"

namespace actorstest {
namespace {

using Morvane::LifeBarUi;

// Checks life bars at two levels: the fill set directly through UpdateUI, and the fill that
// follows from damage to a fighter. The fill is drawn by scaling and shifting the bar's own
// transform, so its geometry is tested along with the reported amount. The facing test needs a
// camera in the world and one frame after each spawn for the bar to turn before anything is
// measured on screen.
class LifeBarTest : public ActorsFixture {
protected:
    LifeBarUi* BarOf(engine::GameObject* fighter) { return fighter->GetComponentInChildren<LifeBarUi>(true); }
    engine::Camera* MakeCamera(engine::Vec3 at, engine::Vec3 lookAt) {
        engine::GameObject* go = world->CreateGameObject("Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition(at);
        go->transform()->LookAt(lookAt);
        return go->AddComponent<engine::Camera>();
    }
    static engine::Vec3 Screen(engine::Camera* c, engine::Vec3 p) {
        return c->WorldToScreenPoint(p, 1248, 2688);
    }
};

TEST_F(LifeBarTest, TheFillIsTheClampedFractionAndAnEmptyBarDrawsNoFill) {
    struct Case {
        float value, fill;
    };
    // Values outside 0 to 1 are clamped. NaN fails every ordered comparison, so it could slip
    // through a plain clamp, and it must count as empty.
    const Case cases[] = {{-0.3f, 0}, {0, 0},    {0.25f, 0.25f},
                          {1, 1},     {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    LifeBarUi* bar = BarOf(Spawn("Dinos/EnemyRaptor"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->image(), nullptr);
    // The bar is filled first, because the width and edge measured next are the reference for all
    // the cases.
    bar->UpdateUI(1);
    const float fullWidth = bar->transform()->localScale().x;
    // The edge on the local +x side must stay put as the bar shrinks. With full width 1 centred on
    // 0 it lies at 0.5; at a fill of 0.25 the centre moves to 0.375, and 0.375 + 0.125 is 0.5
    // again.
    const float keptEdge = bar->transform()->localPosition().x + fullWidth / 2;
    for (const Case& c : cases) {
        bar->UpdateUI(c.value);
        EXPECT_FLOAT_EQ(bar->fillAmount(), c.fill) << c.value;
        EXPECT_NEAR(bar->transform()->localScale().x, fullWidth * c.fill, 1e-5f) << c.value;
        EXPECT_NEAR(bar->transform()->localPosition().x + bar->transform()->localScale().x / 2, keptEdge,
                    1e-5f)
            << c.value;
        EXPECT_EQ(bar->image()->enabled(), c.fill > 0) << c.value;
    }
}

TEST_F(LifeBarTest, FightersBarsFollowTheirHealthAndStayEmptyPastDeath) {
    engine::GameObject* raptor = Spawn("Dinos/EnemyRaptor");
    auto* dino = raptor->GetComponent<Morvane::IADino>();
    dino->TakeDamage(dino->MaxHp() * 0.4f);
    EXPECT_NEAR(BarOf(raptor)->fillAmount(), 0.6f, 1e-5f);
    Morvane::Player* p = SpawnPlayer();
    // Three times the full health would give a fraction of -2, which must show as 0 with the image
    // switched off.
    p->TakeDamage(p->MaxHp() * 3); // far past death
    EXPECT_FLOAT_EQ(BarOf(p->gameObject())->fillAmount(), 0);
    EXPECT_FALSE(BarOf(p->gameObject())->image()->enabled());
}

TEST_F(LifeBarTest, TheTrailHoldsTheLostHealthThenRunsDownAndAnEmptyBarHidesWhole) {
    engine::GameObject* raptor = Spawn("Dinos/EnemyRaptor");
    LifeBarUi* bar = BarOf(raptor);
    engine::Transform* trail = bar->transform()->parent()->Find("Lost");
    ASSERT_NE(trail, nullptr);
    auto* back = bar->transform()->parent()->gameObject()->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(back, nullptr);
    const float fullWidth = bar->transform()->localScale().x;
    bar->UpdateUI(0.5f);
    Frames(int(LifeBarUi::TRAIL_HOLD * 60) - 3);
    EXPECT_FLOAT_EQ(bar->trailAmount(), 1) << "held just after the hit";
    EXPECT_NEAR(trail->localScale().x, fullWidth, 1e-4f);
    Frames(int(0.5f / LifeBarUi::TRAIL_SPEED * 60) + 10);
    EXPECT_FLOAT_EQ(bar->trailAmount(), 0.5f) << "run down to the fill, never past it";
    EXPECT_NEAR(trail->localScale().x, fullWidth * 0.5f, 1e-4f);
    bar->UpdateUI(0.8f);
    Frames(1);
    EXPECT_FLOAT_EQ(bar->trailAmount(), 0.8f) << "a heal leaves nothing lost to show";
    bar->UpdateUI(0);
    Frames(1);
    EXPECT_FALSE(bar->image()->enabled());
    EXPECT_FALSE(back->enabled()) << "a dead fighter shows no empty frame";
    EXPECT_FALSE(trail->gameObject()->GetComponent<engine::MeshRenderer>()->enabled());
}

TEST_F(LifeBarTest, BarsFaceTheCameraWithTheFillInFrontEmptyingTowardTheRight) {
    const char* fighters[] = {"Dinos/Player", "Dinos/EnemyRaptor", "Dinos/EnemyTrex", "Dinos/EnemyHatchling",
                              "Dinos/AllyBaby"};
    engine::Camera* camera = MakeCamera(engine::Vec3(6, 25, -30), engine::Vec3(0));
    for (const char* path : fighters) {
        engine::GameObject* go = Spawn(path);
        go->transform()->SetEulerAngles(engine::Vec3(0, 130, 0)); // facing away from the camera
        LifeBarUi* bar = BarOf(go);
        ASSERT_NE(bar, nullptr) << path;
        engine::Transform* pivot = bar->pivot();
        ASSERT_NE(pivot, nullptr) << path;
        EXPECT_EQ(pivot->gameObject()->name, "LifeBar") << path;
        // At half fill the centre moves a quarter of the full width toward local +x. The pivot
        // faces the camera, so that side appears on the viewer's left.
        bar->UpdateUI(0.5f);
        Frames(1);
        const engine::Vec3 toCamera = glm::normalize(camera->transform()->position() - pivot->position());
        EXPECT_GT(glm::dot(pivot->forward(), toCamera), 0.999f) << path;
        // The fill is nearer the camera than the frame behind it.
        const engine::Vec3 frame = bar->transform()->parent()->position();
        EXPECT_LT(Screen(camera, bar->transform()->position()).z, Screen(camera, frame).z) << path;
        // Half full: the fill's centre sits left of the frame's on screen.
        EXPECT_LT(Screen(camera, bar->transform()->position()).x, Screen(camera, frame).x - 1) << path;
        // Destruction is deferred, so a frame runs to clear this fighter away before the next one
        // spawns in the same place.
        world->Destroy(go);
        Frames(1);
    }
}

// In a crowd only the fighters in the fight show a bar: the computer's dinosaurs wait for their
// first blow (and keep the bar once hit, even healed), the user's side shows its bars always.
TEST_F(LifeBarTest, TheComputersBarsWaitForTheirFirstBlowTheUsersSideShowsAlways) {
    struct Case {
        const char* fighter;
        bool waits;
    } cases[] = {{"Dinos/EnemyRaptor", true},
                 {"Dinos/EnemyHatchling", true},
                 {"Dinos/EnemyTrex", true},
                 {"Dinos/AllyBaby", false},
                 {"Dinos/Player", false}};
    // Every quad of the bar (frame, trail, fill) drawn or not.
    auto drawn = [](LifeBarUi* bar) {
        int on = 0;
        for (auto* r : bar->pivot()->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
            on += r->enabled();
        return on;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fighter);
        engine::GameObject* go = Spawn(c.fighter);
        ASSERT_NE(go, nullptr);
        LifeBarUi* bar = BarOf(go);
        ASSERT_NE(bar, nullptr);
        Step(0.1f);
        EXPECT_EQ(bar->shown(), !c.waits);
        if (c.waits)
            EXPECT_EQ(drawn(bar), 0) << "an untouched bar draws nothing, frame included";
        else
            EXPECT_GE(drawn(bar), 2) << "the frame and the fill";
        if (auto* dino = go->GetComponent<Morvane::IADino>())
            dino->TakeDamage(dino->MaxHp() * 0.1f);
        else
            go->GetComponent<Morvane::Player>()->TakeDamage(1);
        EXPECT_TRUE(bar->shown()) << "hit once, the bar shows";
        EXPECT_GE(drawn(bar), 2);
        bar->UpdateUI(1);
        Step(0.1f);
        EXPECT_TRUE(bar->shown()) << "and stays once healed";
    }
}

// A bar nearer the camera than the play view's distance shrinks, so on screen it is about the
// size of the bars at that distance (down to a least share, very near); farther ones keep their
// size in the world and so show smaller.
TEST_F(LifeBarTest, BarsNearTheCameraShowNoBiggerThanTheOthers) {
    engine::Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 1});
    auto widthAt = [&](float distance) {
        engine::GameObject* go = Spawn("Dinos/EnemyRaptor", {0, -3.4f, distance}); // its bar at eye height
        LifeBarUi* bar = BarOf(go);
        Frames(1);
        const engine::Transform* frame = bar->transform()->parent();
        const engine::Mat4 m = frame->localToWorldMatrix();
        const float w = std::abs(Screen(camera, engine::Vec3(m * engine::Vec4(0.5f, 0, 0, 1))).x -
                                 Screen(camera, engine::Vec3(m * engine::Vec4(-0.5f, 0, 0, 1))).x);
        world->Destroy(go);
        Frames(1);
        return w;
    };
    const float even = widthAt(LifeBarUi::EVEN_DISTANCE);
    EXPECT_NEAR(widthAt(LifeBarUi::EVEN_DISTANCE * 0.7f), even, even * 0.02f)
        << "a nearer bar, the same size";
    EXPECT_LT(widthAt(LifeBarUi::EVEN_DISTANCE * 2), even * 0.55f) << "a farther bar, smaller";
    const float veryNear = widthAt(LifeBarUi::EVEN_DISTANCE * LifeBarUi::LEAST_SHARE * 0.5f);
    EXPECT_NEAR(veryNear, even * 2, even * 0.05f) << "a bar very near shrinks no more than its least share";
}

} // namespace
} // namespace actorstest
