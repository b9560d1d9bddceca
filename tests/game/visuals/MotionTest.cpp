// Spinning, turning, pulsing, scaling, facing the camera and extra gravity, all in game time.
#include "VisualsFixture.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "game/flow/Cam.h"
#include "game/widgets/VisualLookAt.h"
#include "game/widgets/VisualMotion.h"

namespace visualstest {
namespace {

using engine::Quat;
using engine::Vec3;

void ExpectSameRotation(const Quat& a, const Quat& b) {
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // ignored. The dot is the cosine of half the angle between the two, so this limit allows about
    // half a degree.
    EXPECT_GT(std::fabs(glm::dot(a, b)), 0.99999f) << "rotations differ";
}

Quat AboutUp(float degrees) {
    return glm::angleAxis(glm::radians(degrees), engine::VEC3_UP);
}

using MotionTest = VisualsFixture;

TEST_F(MotionTest, AutoRotateSpinsAboutItsOwnUpAxisInGameTime) {
    engine::GameObject* go = Make("Pickup");
    const Quat start = engine::QuatFromEuler({30, 0, 0});
    go->transform()->SetLocalRotation(start);
    Add<Morvane::AutoRotate>(go, {{"_speed", 90}});
    Run(1);
    // Multiplying on the right turns about the object's own, tilted up axis. At 90 degrees per
    // second the first second gives 90, the second at half speed adds 45, and the third at time
    // scale 0 adds nothing.
    ExpectSameRotation(go->transform()->localRotation(), start * AboutUp(90));
    engine::Time::SetTimeScale(0.5f);
    Run(1);
    ExpectSameRotation(go->transform()->localRotation(), start * AboutUp(135));
    engine::Time::SetTimeScale(0);
    Run(1);
    ExpectSameRotation(go->transform()->localRotation(), start * AboutUp(135));
}

class RotateTest : public MotionTest {
protected:
    // A child of a tilted parent: the turn is about the world's vertical, not the parent's.
    engine::GameObject* Spawn(bool onStart) {
        engine::GameObject* parent = Make("Tilted");
        parent->transform()->SetLocalRotation(engine::QuatFromEuler({0, 0, 30}));
        engine::GameObject* go = Make("Sign", parent->transform());
        go->transform()->SetLocalRotation(engine::QuatFromEuler({10, 20, 0}));
        rotate = Add<Morvane::Rotate>(go, {{"_rotateRate", 2}, {"_onStartRotate", onStart}});
        // The start is recorded before any frame runs, so it holds the untouched world rotation
        // even when the turn starts by itself.
        startWorld = go->transform()->rotation();
        return go;
    }
    // The world rotation `elapsed` seconds into a turn of 2 s, on the game's Flash curve.
    Quat Expected(float elapsed) const {
        float e = engine::Evaluate(engine::Ease::Flash, elapsed / 2.f, 2.f, 1.70158f, 0.f);
        // Here the turn multiplies on the left, which makes it a turn about the world's vertical
        // whatever the tilt of the parent.
        return glm::angleAxis(glm::radians(360.f * e), engine::VEC3_UP) * startWorld;
    }
    Morvane::Rotate* rotate = nullptr;
    Quat startWorld;
};

TEST_F(RotateTest, TurnsAboutTheWorldVerticalUntilStopped) {
    engine::GameObject* go = Spawn(true);
    world->Frame(DT); // the turn starts with the first frame and moves from the next one
    Run(0.3f);
    const Quat at = go->transform()->rotation();
    ExpectSameRotation(at, Expected(0.3f));
    // Without this check, a sign that never moved could pass wherever the expected curve is still
    // near zero. The limit asks for a turn of at least about 5 degrees.
    EXPECT_LT(std::fabs(glm::dot(at, startWorld)), 0.999f) << "it has turned";
    // Stopping leaves the sign where it is: it neither finishes the turn nor goes back to the
    // start.
    rotate->StopRotate();
    Run(0.5f);
    ExpectSameRotation(go->transform()->rotation(), at);
}

TEST_F(RotateTest, WaitsForAButtonUnlessToldToStartAndRepeatsForEver) {
    engine::GameObject* go = Spawn(false);
    Run(1);
    ExpectSameRotation(go->transform()->rotation(), startWorld);
    rotate->StartRotate(); // created outside a frame: it moves from the next one
    Run(2 * 3 + 0.5f);     // three whole turns and a quarter
    // Each 2 s turn ends where it began, so after 6.5 s the rotation is the one expected 0.5 s
    // into a single turn.
    ExpectSameRotation(go->transform()->rotation(), Expected(0.5f));
}

class BounceScaleTest : public MotionTest, public ::testing::WithParamInterface<bool> {};

// The parameter chooses between a bounce that goes back and forth and one that starts over. The
// scale runs from delta below the initial scale to delta above it, here from {1.5, 2.5, 3.5} to
// {2.5, 3.5, 4.5}.
TEST_P(BounceScaleTest, BreathesAroundTheScaleItStartedFromAndGivesItBack) {
    const bool yoyo = GetParam();
    const Vec3 init{2, 3, 4};
    const float delta = 0.5f;
    engine::GameObject* go = Make("Button");
    go->transform()->SetLocalScale(init);
    auto* bounce = Add<Morvane::BounceScale>(go, {{"_delta", delta}, {"_duration", 1}, {"_isYoyo", yoyo}});
    // The scale drops to the low end as soon as the component is added, before any frame.
    ExpectNear(go->transform()->localScale(), init - Vec3(delta));
    auto at = [&](float t) {
        return init - Vec3(delta) + Vec3(2 * delta * engine::Evaluate(engine::Ease::InOutQuad, t, 1, 0, 0));
    };
    Run(0.3f);
    ExpectNear(go->transform()->localScale(), at(0.3f));
    // In all 1.3 s have passed, so the second round is 0.3 s old. InOutQuad gives 0.18 at 0.3 and
    // 0.82 at 0.7, so x is 2.32 when the bounce goes back down and 1.68 when it starts over.
    Run(1);
    // The second round goes back down when it is a yoyo, and starts over otherwise.
    ExpectNear(go->transform()->localScale(), at(yoyo ? 0.7f : 0.3f));

    go->SetActive(false);
    // Hiding must give back the exact initial scale. If a half-done bounce were left in place, the
    // next activation would take it as its centre and the object would drift in size with each
    // showing.
    EXPECT_EQ(go->transform()->localScale(), init);
    go->SetActive(true);
    Run(0.6f);
    go->SetActive(false);
    EXPECT_EQ(go->transform()->localScale(), init) << "a second activation starts from the same scale";
    Run(0.5f);
    EXPECT_EQ(go->transform()->localScale(), init) << "no bounce left running";
    (void)bounce;
}

INSTANTIATE_TEST_SUITE_P(Loops, BounceScaleTest, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "Yoyo" : "Restart"; });

TEST_F(MotionTest, ScaleOnSpawnSetsEveryAxis) {
    engine::GameObject* go = Make("Egg");
    go->transform()->SetLocalScale({3, 1, 2});
    auto* s = Add<Morvane::ScaleOnSpawn>(go);
    EXPECT_EQ(go->transform()->localScale(), Vec3(3, 1, 2)) << "only when asked";
    // The scale is replaced, not multiplied: {3, 1, 2} becomes 0.5 on every axis.
    s->Scale();
    EXPECT_EQ(go->transform()->localScale(), Vec3(0.5f));
}

TEST_F(MotionTest, CustomGravityAddsAnAccelerationToDynamicBodiesOnly) {
    struct Case {
        const char* what;
        bool useGravity;
        float mass;
        bool kinematic;
        float expectedFall; // downward acceleration
    };
    // The engine's gravity points down the y axis, so its sign is flipped to match the downward
    // accelerations in the table.
    const float g = -engine::Physics::gravity.y;
    const Case cases[] = {
        {"alone", false, 1, false, 5},
        {"independent of mass", false, 20, false, 5},
        {"on top of the world's gravity", true, 1, false, 5 + g},
        {"not on a kinematic body", false, 1, true, 0},
    };
    // Side by side, far apart: one world, one clock for every case.
    std::vector<std::pair<engine::GameObject*, engine::Rigidbody*>> bodies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        engine::GameObject* go = Make(c.what);
        go->transform()->SetPosition({float(i) * 50.f, 100, 0});
        Add<engine::SphereCollider>(go, {{"radius", 0.5f}});
        auto* rb = Add<engine::Rigidbody>(
            go, {{"useGravity", c.useGravity}, {"mass", c.mass}, {"isKinematic", c.kinematic}});
        EXPECT_EQ(Add<Morvane::CustomGravity>(go)->Gravity(), 5.f);
        bodies.push_back({go, rb});
    }
    Run(1);
    // The physics advances in fixed steps and may not have covered exactly the second of frames
    // that was run. The formulas below therefore use its own clock, which must start at zero with
    // the bodies at rest.
    const float t = float(engine::Time::fixedTime());
    ASSERT_GT(t, 0.9f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto [go, rb] = bodies[i];
        EXPECT_NEAR(rb->velocity().y, -c.expectedFall * t, 0.05f) << c.what;
        // The fall is half the acceleration times the time squared, so 5 gives about 2.5 units in
        // one second. The tolerance is wider than for the velocity because stepwise integration
        // strays a little from the exact curve.
        EXPECT_NEAR(go->transform()->position().y, 100 - 0.5f * c.expectedFall * t * t, 0.3f) << c.what;
    }
}

class LookAtPlayerTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        engine::GameObject* rig = Make("Cam");
        engine::GameObject* lens = Make("Camera", rig->transform());
        lens->transform()->SetPosition({4, 6, -8});
        camera = Add<engine::Camera>(lens);
        cam = Add<Morvane::Cam>(rig);
        // The rig does not get its camera from a template here, so the test connects the two by
        // hand.
        cam->mvCamera = camera;
    }
    engine::Camera* camera = nullptr;
    Morvane::Cam* cam = nullptr;
};

TEST_F(LookAtPlayerTest, TheFirstSourceBecomesTheCameraWithItsWeight) {
    engine::GameObject* other = Make("Elsewhere");
    other->transform()->SetPosition({-50, 0, 0});
    engine::GameObject* bar = Make("LifeBar");
    bar->transform()->SetPosition({1, 2, 3});
    auto* constraint = Add<Morvane::LookAtConstraint>(bar);
    // The source starts at a place far from the camera, so a constraint that kept it would visibly
    // face elsewhere.
    constraint->sources = {{other->transform(), 0.7f}};
    Add<Morvane::LookAtPlayer>(bar);
    world->Frame(DT);
    ASSERT_EQ(constraint->sourceCount(), 1);
    EXPECT_EQ(constraint->GetSource(0).sourceTransform.get(), camera->transform());
    EXPECT_FLOAT_EQ(constraint->GetSource(0).weight, 0.7f);
    Vec3 toCamera = glm::normalize(camera->transform()->position() - bar->transform()->position());
    // From {1, 2, 3} to the camera at {4, 6, -8} the direction is {3, 4, -11} before normalising.
    // The bar faces it fully: a weight of 0.7 on the only source does not weaken the turn.
    ExpectNear(bar->transform()->forward(), toCamera);
}

TEST_F(LookAtPlayerTest, WithoutSourcesOrCameraNothingChanges) {
    engine::GameObject* bar = Make("LifeBar");
    auto* empty = Add<Morvane::LookAtConstraint>(bar);
    Add<Morvane::LookAtPlayer>(bar);
    // The shared camera reference is cleared before the first frame, and before the sign gets its
    // component. The sign must then keep its own source, while the bar has no source to replace
    // and must not gain one.
    Morvane::MVBehaviour::CAM = nullptr;
    engine::GameObject* sign = Make("Sign");
    engine::GameObject* other = Make("Elsewhere");
    auto* kept = Add<Morvane::LookAtConstraint>(sign);
    kept->sources = {{other->transform(), 1}};
    Add<Morvane::LookAtPlayer>(sign);
    world->Frame(DT);
    EXPECT_EQ(empty->sourceCount(), 0);
    EXPECT_EQ(kept->GetSource(0).sourceTransform.get(), other->transform());
}

} // namespace
} // namespace visualstest
