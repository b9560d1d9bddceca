// The follow camera on the real game scene: the creation-time offset, the giant shift and
// the delayed hand-over to the boss rig.
#include "game/flow/Cam.h"
#include "FlowFixture.h"
#include "engine/assets/Registry.h"
#include "engine/render/CameraRig.h"
#include "game/combat/Player.h"
#include "game/flow/Map.h"

namespace flowtest {
namespace {

using Morvane::Cam;
using Morvane::Game;
using States = Morvane::Game::States;

// Compares by distance, so one tolerance of a thousandth covers the three axes together; on
// failure the actual position is printed.
void ExpectNear(const engine::Vec3& a, const engine::Vec3& b, const char* what) {
    EXPECT_NEAR(glm::distance(a, b), 0.f, 1e-3f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

class CamTest : public FlowFixture {
protected:
    // Loads the real scene over test levels and looks up the objects the tests drive. A failed
    // ASSERT in here only leaves Boot, and the test body would still go on.
    void Boot(bool bossLevel) {
        content.WriteMap("Maps/Map0");
        // The boss sits inside the spawn group, at a place of its own, so the rig has to find it
        // in the level once play starts.
        content.Write("Maps/Boss0", R"({"name": "Boss0", "components": [{"type": "Map", "isBoss": true}],
            "children": [{"name": "PlayerSpawnPoint"},
                         {"name": "ToSpawn", "children": [{"name": "TheBoss", "position": [4, 0, 9],
                                                           "components": [{"type": "Boss"}]}]}]})");
        if (bossLevel) {
            content.WriteMap("Maps/Map1");
            content.WriteMap("Maps/Map2");
            content.WriteMap("Maps/Map3");
            content.WriteMap("Maps/Map4");
            // Stored level 5 selects a boss level, which the hand-over test confirms through
            // isBoss before relying on it.
            store.SetInt("LEVEL1", 5);
        }
        content.CopyScene();
        // Must come before the scene is instantiated, because component types are looked up by
        // name while templates are built.
        UseStandIns();
        // The temporary folder is the only root, so the levels come from the test and the linked
        // rest from the game.
        UseContent({content.dir});
        ASSERT_NE(engine::InstantiateTemplate("Scenes/Game"), nullptr) << ErrorsText();
        game = Game::Instance();
        cam = game->cam();
        ASSERT_NE(cam, nullptr);
        holder = Find("Player");
        player = holder->GetComponent<Morvane::Player>();
        if (!player) player = holder->AddComponent<Morvane::Player>();
        camera = cam->mvCamera->transform();
        brain = Find("Camera")->GetComponent<engine::CameraBrain>();
        group = Find("TargetGroup")->GetComponent<engine::TargetGroup>();
        vcam = Find("VirtualCamera")->GetComponent<engine::VirtualCamera>();
        Step();
    }
    TempContent content;
    Game* game = nullptr;
    Cam* cam = nullptr;
    engine::GameObject* holder = nullptr;
    Morvane::Player* player = nullptr;
    engine::Transform* camera = nullptr;
    engine::CameraBrain* brain = nullptr;
    engine::TargetGroup* group = nullptr;
    engine::VirtualCamera* vcam = nullptr;
};

TEST_F(CamTest, FollowsTheAssemblyDinosaurAtTheSceneOffsetKeepingItsRotationWithTheStandView) {
    Boot(false);
    const engine::Vec3 offset = cam->basePos();
    holder->transform()->parent()->gameObject()->SetActive(false); // no game running
    engine::Quat tilted = engine::QuatFromEuler({10, 20, 0});
    cam->transform()->SetRotation(tilted);
    Find("Dinosaur")->transform()->SetPosition({3, 0, 4});
    Step();
    ExpectNear(cam->transform()->position(), engine::Vec3(3, 0, 4) + offset, "home");
    EXPECT_NEAR(glm::dot(cam->transform()->rotation(), tilted), 1.f, 1e-4f) << "rotation left alone";
    // The camera itself takes the stand view: at its offset from the stand, looking at the
    // point above the stand's feet.
    ASSERT_NE(cam->standOffset, engine::Vec3(0)) << "the scene sets a stand view";
    const engine::Vec3 stand(3, 0, 4);
    ExpectNear(camera->position(), stand + cam->standOffset, "stand view");
    const engine::Vec3 aim =
        glm::normalize(stand + engine::Vec3(0, cam->standLookHeight, 0) - camera->position());
    EXPECT_NEAR(glm::dot(camera->forward(), aim), 1.f, 1e-4f) << "the stand view looks at the dinosaur";

    // Play puts the camera back at its rest pose under the follow object.
    game->SetState(States::Playing);
    ExpectNear(camera->localPosition(), Cam::CAMERA_REST, "camera rest pose");
}

TEST_F(CamTest, FollowsTheDinosaurInPlayAndShiftsWhileItIsGiant) {
    Boot(false);
    const engine::Vec3 offset = cam->basePos();
    const engine::Quat baseRot = engine::QuatFromEuler({38, 25, 0}); // the scene's camera angles
    game->SetState(States::Playing);
    holder->transform()->parent()->gameObject()->SetActive(true); // the game world is shown in play
    EXPECT_FALSE(cam->isRigActive());
    struct Case {
        bool giant;
        engine::Vec3 shift;
    } cases[] = {{false, {0, 0, 0}}, {true, {0, 15, -15}}, {false, {0, 0, 0}}};
    for (const Case& c : cases) {
        player->SetIsGiant(c.giant);
        holder->transform()->SetPosition({5, 0, 7});
        cam->transform()->SetRotation(engine::QuatFromEuler({0, 90, 0}));
        cam->Update(); // no world frame: the level has no enemies and would be won

        ExpectNear(cam->transform()->position(), engine::Vec3(5, 0, 7) + offset + c.shift, "following");
        EXPECT_NEAR(std::abs(glm::dot(cam->transform()->rotation(), baseRot)), 1.f, 1e-4f);
    }
}

// The delay runs on scaled time. Thirty frames at scale 0 are half a second of real time and must
// not count; after that, five frames of 0.015 s give 0.075 s, still too early, and two more give
// 0.105 s, just past the tenth.
TEST_F(CamTest, HandsOverToTheBossRigAfterATenthOfASecondOfGameTime) {
    Boot(true);
    ASSERT_TRUE(game->map && game->map->isBoss);
    player->SetIsGiant(true);
    game->SetState(States::Playing);
    EXPECT_FALSE(cam->isRigActive());
    EXPECT_FALSE(brain->enabled());

    engine::Time::SetTimeScale(0); // a rewarded advert on screen: game time stops
    Step(30);
    EXPECT_FALSE(cam->isRigActive()) << "the hand-over waits in game time";
    engine::Time::SetTimeScale(1);
    Step(5, 0.015f); // 0.075 s
    EXPECT_FALSE(cam->isRigActive());
    Step(2, 0.015f);
    ASSERT_TRUE(cam->isRigActive());
    EXPECT_TRUE(brain->enabled());
    engine::Transform* boss = Find("TheBoss")->transform();
    // The order matters to the checks below: the player comes first, the boss second.
    ASSERT_EQ(group->targets.size(), 2u);
    EXPECT_EQ(group->targets[0].target.get(), holder->transform());
    EXPECT_EQ(group->targets[1].target.get(), boss);
    EXPECT_EQ(group->targets[1].weight, 1.f);
    EXPECT_EQ(group->targets[1].radius, 0.f);
    EXPECT_EQ(vcam->lookAt.get(), boss);

    // The rig frames the giant: the follow step stays out of its way.
    engine::Vec3 before = cam->transform()->position();
    // A jump this far would drag the camera along if the follow step, with or without the giant
    // shift, still ran.
    holder->transform()->SetPosition({20, 0, 20});
    cam->Update();
    ExpectNear(cam->transform()->position(), before, "rig drives the camera");

    // Moved away from the rest pose first, so that the return to it on Win can be seen. No frame
    // runs after Win, so the state change itself must switch the rig off and reset the camera.
    camera->SetLocalPosition({9, 9, 9});
    game->Win();
    EXPECT_FALSE(cam->isRigActive());
    EXPECT_FALSE(brain->enabled());
    ExpectNear(camera->localPosition(), Cam::CAMERA_REST, "camera back at rest");
}

TEST_F(CamTest, AStateChangeBeforeTheDelayCancelsTheHandOver) {
    Boot(true);
    game->SetState(States::Playing);
    // Lost before a single frame has run. The twenty frames that follow last a third of a second,
    // well past the delay, so a hand-over still pending would have fired.
    game->Lose();
    Step(20);
    EXPECT_FALSE(cam->isRigActive());
    EXPECT_FALSE(brain->enabled());
    EXPECT_FALSE(engine::Debug::Contains("Cam:")) << "no hand-over was attempted";
}

} // namespace
} // namespace flowtest
