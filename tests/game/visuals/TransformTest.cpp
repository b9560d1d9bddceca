// Snapshots of a transform's local placement, and resets to the origin.
#include "VisualsFixture.h"
#include "game/widgets/VisualTransforms.h"

namespace visualstest {
namespace {

using engine::Vec3;
using Morvane::MVTransformExtensions;
using Morvane::TransformData;

class TransformTest : public VisualsFixture {
protected:
    // A child under a moved, turned and scaled parent, itself moved, turned and scaled.
    engine::Transform* Child() {
        // The parent is moved, turned and scaled so that the child's local values differ from its
        // world values. Code that mixed up the two spaces would then fail.
        engine::GameObject* parent = Make("Parent");
        parent->transform()->SetLocalPosition({5, -2, 7});
        parent->transform()->SetLocalEulerAngles({0, 90, 20});
        parent->transform()->SetLocalScale({2, 2, 2});
        engine::GameObject* child = Make("Child", parent->transform());
        child->transform()->SetLocalPosition({1, 2, 3});
        child->transform()->SetLocalEulerAngles({10, 20, 30});
        child->transform()->SetLocalScale({3, 0.5f, 1});
        return child->transform();
    }
};

TEST_F(TransformTest, SnapshotDefaultsCopiesAndAppliesLocalValues) {
    TransformData empty;
    EXPECT_EQ(empty.LocalPosition, Vec3(0));
    EXPECT_EQ(empty.LocalEulerRotation, Vec3(0));
    EXPECT_EQ(empty.LocalScale, Vec3(1));

    engine::Transform* t = Child();
    TransformData snap(*t);
    ExpectNear(snap.LocalPosition, {1, 2, 3});
    ExpectNear(snap.LocalEulerRotation, {10, 20, 30}, 1e-3f);
    ExpectNear(snap.LocalScale, {3, 0.5f, 1});

    const engine::Quat rotation = t->localRotation();
    // The reset wipes the values first, so only the snapshot can bring them back. The rotation is
    // compared as a quaternion, with the sign ignored, because both signs mean the same rotation.
    MVTransformExtensions::ResetLocalTransform(*t);
    snap.ApplyTo(*t);
    ExpectNear(t->localPosition(), {1, 2, 3});
    EXPECT_GT(std::fabs(glm::dot(t->localRotation(), rotation)), 0.99999f);
    ExpectNear(t->localScale(), {3, 0.5f, 1});
}

TEST_F(TransformTest, ResetsReturnTheSameTransformAtTheOrigin) {
    engine::Transform* local = Child();
    // The addresses are compared to show that the call returns the transform it was given and not
    // a copy.
    EXPECT_EQ(&MVTransformExtensions::ResetLocalTransform(*local), local);
    EXPECT_EQ(local->localPosition(), Vec3(0));
    EXPECT_EQ(local->localRotation(), engine::Quat(1, 0, 0, 0));
    EXPECT_EQ(local->localScale(), Vec3(1));
    {
        SCOPED_TRACE("local reset: at the parent's origin");
        ExpectNear(local->position(), {5, -2, 7});
    }

    // A fresh child is needed, as the first one has already been reset.
    engine::Transform* t = Child();
    EXPECT_EQ(&MVTransformExtensions::ResetWorldTransform(*t), t);
    ExpectNear(t->position(), Vec3(0));
    // The parent is turned, so the local rotation has to cancel the parent's, and rounding calls
    // for a tolerance.
    EXPECT_GT(std::fabs(glm::dot(t->rotation(), engine::Quat(1, 0, 0, 0))), 0.99999f);
    // Even the world reset sets the local scale to 1, so the parent's scale of 2 still applies to
    // the child.
    EXPECT_EQ(t->localScale(), Vec3(1));
}

} // namespace
} // namespace visualstest
