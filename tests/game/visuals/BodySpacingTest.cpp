// Bodies kept from showing inside each other: which pairs are pushed apart and how far, and
// that only the models move (eased, bounded, held still while they carry a spell).
#include "game/feel/BodySpacing.h"
#include "VisualsFixture.h"

namespace visualstest {
namespace {

using Morvane::BodySpacing;

class BodySpacingTest : public VisualsFixture {
protected:
    // A fighter at `at` facing `yaw` degrees from +z, with a model child.
    BodySpacing::Body Fighter(engine::Vec3 at, float yaw = 0) {
        engine::GameObject* f = Make("Fighter");
        f->transform()->SetPosition(at);
        f->transform()->SetRotation(glm::angleAxis(glm::radians(yaw), engine::Vec3(0, 1, 0)));
        engine::GameObject* m = Make("Model", f->transform());
        m->transform()->SetLocalPosition({0, 0.5f, 0});
        return {f->transform(), m->transform()};
    }
};

TEST_F(BodySpacingTest, OverlappingBodiesArePushedApartByTheirOverlapAndNoMore) {
    const float r = BodySpacing::RADIUS, half = BodySpacing::HALF_LENGTH;
    struct Case {
        const char* what;
        engine::Vec3 b;
        float yawB;
        float push; // along x, on the first body (the second gets the opposite)
    } cases[] = {
        {"side by side, apart", {2 * r + 0.1f, 0, 0}, 0, 0},
        {"side by side, touching", {2 * r - 0.4f, 0, 0}, 0, -0.2f},
        {"one ahead of the other, heads apart", {0, 0, 2 * half + 2 * r + 0.1f}, 180, 0},
        {"crossing at the middle", {0.5f, 0, 0}, 90, -BodySpacing::MAX_PUSH},
        {"on the very same spot", {0, 0, 0}, 0, BodySpacing::MAX_PUSH},
    };
    for (const Case& c : cases) {
        const std::vector<engine::Vec3> p = BodySpacing::Pushes({Fighter({0, 0, 0}), Fighter(c.b, c.yawB)});
        EXPECT_NEAR(p[0].x, c.push, 1e-3f) << c.what;
        EXPECT_NEAR(p[1].x, -c.push, 1e-3f) << c.what;
        EXPECT_LE(glm::length(p[0]), BodySpacing::MAX_PUSH + 1e-4f) << c.what;
        EXPECT_EQ(p[0].y, 0.f) << c.what << ": on the ground plane";
    }
    // Head to head along z: pushed apart along z, the one behind backward.
    const std::vector<engine::Vec3> p =
        BodySpacing::Pushes({Fighter({0, 0, 0}), Fighter({0, 0, 2 * half + 2 * r - 0.6f}, 180)});
    EXPECT_NEAR(p[0].z, -0.3f, 1e-3f);
    EXPECT_NEAR(p[1].z, 0.3f, 1e-3f);
}

TEST_F(BodySpacingTest, OnlyTheModelsMoveEasedHeldStillWithASpellAndHomeDuringADash) {
    BodySpacing spacing;
    BodySpacing::Body a = Fighter({0, 0, 0}), b = Fighter({0.4f, 0, 0}), c = Fighter({-0.4f, 0, 20});
    b.fighter->SetRotation(glm::angleAxis(glm::radians(90.f), engine::Vec3(0, 1, 0)));
    b.hold = true;
    spacing.Step({a, b, c}, 0.02f);
    const float first = -spacing.NudgeOf(a.model).x;
    EXPECT_GT(first, 0.f);
    EXPECT_LT(first, 0.5f * BodySpacing::MAX_PUSH) << "eased in, not at once";
    for (int i = 0; i < 60; ++i)
        spacing.Step({a, b, c}, 0.02f);
    EXPECT_NEAR(spacing.NudgeOf(a.model).x, -BodySpacing::MAX_PUSH, 1e-3f);
    ExpectNear(a.model->localPosition(), {-BodySpacing::MAX_PUSH, 0.5f, 0}, 1e-3f);
    ExpectNear(a.fighter->position(), {0, 0, 0});
    {
        SCOPED_TRACE("a model carrying a spell holds still");
        ExpectNear(b.model->localPosition(), {0, 0.5f, 0});
    }
    {
        SCOPED_TRACE("a fighter far away is not touched");
        ExpectNear(c.model->localPosition(), {0, 0.5f, 0});
    }
    // A dash that moves the model and strikes from it: the model is back at its place at once.
    BodySpacing::Body dashing = a;
    dashing.home = true;
    spacing.Step({dashing, b, c}, 0.02f);
    ExpectNear(a.model->localPosition(), {0, 0.5f, 0});
    for (int i = 0; i < 60; ++i)
        spacing.Step({a, b, c}, 0.02f);
    // Once apart (or gone from the fighters), the model eases back to its own place.
    for (int i = 0; i < 120; ++i)
        spacing.Step({a, c}, 0.02f);
    ExpectNear(a.model->localPosition(), {0, 0.5f, 0}, 1e-3f);
}

} // namespace
} // namespace visualstest
