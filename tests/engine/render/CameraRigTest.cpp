#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/CameraRig.h"
#include "engine/render/RenderComponents.h"

using namespace engine;

namespace {
class CameraRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        camGo->tag = "MainCamera";
        camera = camGo->AddComponent<Camera>();
        brain = camGo->AddComponent<CameraBrain>();
        brain->blendTime = 0;
        camGo->transform()->SetPosition({0, 1, -10});
        player->transform()->SetPosition({-8, 0, 0});
        boss->transform()->SetPosition({8, 0, 10});
        group = groupGo->AddComponent<TargetGroup>();
        vcam = vcamGo->AddComponent<VirtualCamera>();
        vcam->positionDamping = vcam->rotationDamping = 0;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Frame(0.02f);
    }
    // The boss level's rig: the boss at (0, 0, 8) looked at, it and the player framed.
    void FrameBossAndPlayer(Vec3 offset, float padding) {
        boss->transform()->SetPosition({0, 0, 8});
        group->ClearMembers();
        group->AddMember(player->transform(), 1, 0);
        group->AddMember(boss->transform(), 1, 0);
        vcam->follow = groupGo->transform();
        vcam->lookAt = boss->transform();
        vcam->followOffset = offset;
        vcam->framePadding = padding;
    }
    bool OnScreen(Transform* t) const {
        Vec3 p = camera->WorldToScreenPoint(t->position(), 540, 1170);
        return p.z > 0 && p.x >= 0 && p.x <= 540 && p.y >= 0 && p.y <= 1170;
    }
    World world;
    GameObject* camGo = world.CreateGameObject("Main Camera");
    GameObject* player = world.CreateGameObject("Player");
    GameObject* boss = world.CreateGameObject("Boss");
    GameObject* groupGo = world.CreateGameObject("TargetGroup");
    GameObject* vcamGo = world.CreateGameObject("VirtualCam");
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    TargetGroup* group = nullptr;
    VirtualCamera* vcam = nullptr;
};
} // namespace

TEST_F(CameraRigTest, GroupCentreAndRadiusFollowWeightsAndDeadTargets) {
    group->AddMember(player->transform(), 1, 0);
    group->AddMember(boss->transform(), 3, 2);
    group->AddMember(player->transform(), 1, 1); // updates, does not duplicate
    EXPECT_EQ(group->targets.size(), 2u);
    Vec3 c = group->Center();
    EXPECT_NEAR(c.x, 4.f, 1e-4f); // (-8 * 1 + 8 * 3) / 4
    EXPECT_NEAR(c.z, 7.5f, 1e-4f);
    EXPECT_NEAR(group->BoundingRadius(), Distance(c, player->transform()->position()) + 1, 1e-4f);
    DestroyImmediate(boss);
    EXPECT_NEAR(group->Center().x, -8.f, 1e-4f);
    group->ClearMembers();
    EXPECT_TRUE(group->IsEmpty());
}

TEST_F(CameraRigTest, BrainFramesBothTargetsAndLooksAtTheBoss) {
    group->AddMember(player->transform(), 1, 0);
    group->AddMember(boss->transform(), 1, 0);
    vcam->follow = groupGo->transform();
    vcam->lookAt = boss->transform();
    vcam->followOffset = {0, 6, -6}; // too close for a group this wide: the rig backs off
    Run(3);
    EXPECT_TRUE(OnScreen(player->transform()));
    EXPECT_TRUE(OnScreen(boss->transform()));
    Vec3 toBoss = glm::normalize(boss->transform()->position() - camGo->transform()->position());
    EXPECT_NEAR(glm::dot(camGo->transform()->forward(), toBoss), 1.f, 1e-3f);
    EXPECT_GT(Distance(camGo->transform()->position(), group->Center()), glm::length(Vec3(0, 6, -6)));
}

TEST_F(CameraRigTest, DisabledBrainLeavesTheCameraToGameCode) {
    vcam->follow = player->transform();
    brain->SetEnabled(false);
    Run(3);
    EXPECT_EQ(camGo->transform()->position(), Vec3(0, 1, -10));
    brain->SetEnabled(true);
    Run(1);
    EXPECT_NEAR(
        Distance(camGo->transform()->position(), player->transform()->position() + vcam->followOffset), 0,
        1e-3f);
}

TEST_F(CameraRigTest, HighestPriorityLiveCameraWinsAndDampingEasesIn) {
    GameObject* other = world.CreateGameObject("Closeup");
    auto* close = other->AddComponent<VirtualCamera>();
    close->follow = boss->transform();
    close->followOffset = {0, 2, -3};
    close->priority = 20;
    close->positionDamping = close->rotationDamping = 0;
    vcam->follow = player->transform();
    Run(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), close);
    EXPECT_NEAR(Distance(camGo->transform()->position(), Vec3(8, 2, 7)), 0, 1e-3f);
    other->SetActive(false);
    vcam->positionDamping = 0.5f;
    player->transform()->SetPosition({-8, 0, 20}); // vcam snapped once; now it eases
    Run(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), vcam);
    Vec3 goal = player->transform()->position() + vcam->followOffset;
    float first = Distance(camGo->transform()->position(), goal);
    EXPECT_GT(first, 1.f);
    Run(50);
    EXPECT_LT(Distance(camGo->transform()->position(), goal), first * 0.1f);
}

// The brain sees the virtual cameras of its world that are enabled on active objects, as they
// come and go; equal priorities go to the one made first.
TEST_F(CameraRigTest, TheBrainSeesTheEnabledVirtualCamerasOfItsWorld) {
    auto add = [&](World& w, const char* name, int priority) {
        auto* v = w.CreateGameObject(name)->AddComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    };
    VirtualCamera* high = add(world, "High", 30);
    VirtualCamera* tie = add(world, "Tie", 30);
    VirtualCamera* mid = add(world, "Mid", 20);
    World elsewhere;
    add(elsewhere, "Elsewhere", 99);
    struct Step {
        const char* what;
        std::function<void()> act;
        VirtualCamera* expected;
    };
    const Step steps[] = {
        {"the first of two equals", [] {}, high},
        {"switched off", [&] { high->SetEnabled(false); }, tie},
        {"object switched off", [&] { tie->gameObject()->SetActive(false); }, mid},
        {"switched on again, first again",
         [&] {
             high->SetEnabled(true);
             tie->gameObject()->SetActive(true);
         },
         high},
        {"destroyed",
         [&] {
             world.Destroy(high->gameObject());
             world.Destroy(tie);
         },
         mid},
        {"the last one left", [&] { world.DestroyImmediate(mid); }, vcam},
    };
    for (const Step& s : steps) {
        s.act();
        Run(1);
        EXPECT_EQ(brain->ActiveVirtualCamera(), s.expected) << s.what;
    }
}

TEST_F(CameraRigTest, FramingBacksOffOnlyAsFarAsTheTargetsNeedOnAPortraitScreen) {
    // The boss is looked at (the middle of the screen); the player stands in front of it or to
    // one side. The camera must hold both, but no further back than that: the player ends in
    // the outer part of the screen along the way it stands off, not huddled by the boss.
    struct Case {
        const char* name;
        Vec3 player;
        bool across; // the player is off to the side (else toward the camera)
    };
    for (const Case& c : {Case{"in front", {0, 0, -6}, false}, Case{"to the side", {10, 0, 8}, true},
                          Case{"behind", {0, 0, 20}, false}}) {
        SCOPED_TRACE(c.name);
        player->transform()->SetPosition(c.player);
        FrameBossAndPlayer({0, 22, -18}, 3);
        Run(2);
        float w = float(Screen::width()), h = float(Screen::height());
        Vec3 p = camera->WorldToScreenPoint(player->transform()->position(), w, h);
        Vec3 b = camera->WorldToScreenPoint(boss->transform()->position(), w, h);
        EXPECT_TRUE(p.z > 0 && p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h);
        EXPECT_NEAR(b.x, w / 2, 1);
        EXPECT_NEAR(b.y, h / 2, 1);
        float off = c.across ? std::abs(p.x - w / 2) / w : std::abs(p.y - h / 2) / h;
        EXPECT_GT(off, 0.2f) << "the camera stands further back than the two targets need";
    }
}

TEST_F(CameraRigTest, AlignedFramingPutsThePlayerBeforeTheBossWhereverItStands) {
    // Turned to the group, the camera stands behind the player as seen from the boss: both on
    // the screen's middle line, the player nearer (lower), wherever the player goes round.
    FrameBossAndPlayer({0, 16, -10}, 5);
    vcam->alignWithGroup = true;
    float w = float(Screen::width()), h = float(Screen::height());
    for (Vec3 at : {Vec3(0, 0, -6), Vec3(20, 0, 8), Vec3(-14, 0, 22), Vec3(0, 0, 30)}) {
        SCOPED_TRACE(testing::Message() << "player at " << at.x << ", " << at.z);
        player->transform()->SetPosition(at);
        Run(2);
        Vec3 p = camera->WorldToScreenPoint(at, w, h);
        Vec3 b = camera->WorldToScreenPoint(boss->transform()->position(), w, h);
        EXPECT_NEAR(p.x, w / 2, 2);
        EXPECT_NEAR(b.x, w / 2, 2);
        EXPECT_GT(p.y, b.y + h * 0.2f) << "the player is not in the foreground";
        EXPECT_LT(p.y, h) << "the player is off the screen";
    }
}

TEST_F(CameraRigTest, KeptBottomBandHoldsNoTargetWhereverThePlayerStands) {
    // The controls' band at the bottom of the screen: the player (the near target) stays above
    // it with its padding, the boss stays on the screen. Without the band the same framing
    // puts the player inside it, so the band is what moves it.
    FrameBossAndPlayer({0, 16, -10}, 4);
    vcam->alignWithGroup = true;
    float w = float(Screen::width()), h = float(Screen::height());
    for (Vec3 at : {Vec3(0, 0, -6), Vec3(20, 0, 8), Vec3(-14, 0, 22), Vec3(0, 0, 30)}) {
        SCOPED_TRACE(testing::Message() << "player at " << at.x << ", " << at.z);
        player->transform()->SetPosition(at);
        vcam->keepBottom = 0;
        vcam->aimTowardGroup = 0;
        Run(2);
        EXPECT_GT(camera->WorldToScreenPoint(at, w, h).y, h * 0.7f)
            << "the plain framing already clears the band";
        vcam->keepBottom = 0.3f;
        vcam->aimTowardGroup = 1.2f;
        Run(2);
        Vec3 p = camera->WorldToScreenPoint(at, w, h);
        EXPECT_LT(p.y, h * 0.7f) << "the player stands in the kept band";
        EXPECT_TRUE(OnScreen(boss->transform()));
        EXPECT_TRUE(OnScreen(player->transform()));
    }
}
