/*
 * Checks overlap and ray queries and the motion of rigid bodies on small worlds built by hand. A
 * test places named objects, then either queries at once or steps the world with Frame and reads
 * back positions and velocities. The queries take no world argument: they go to the current
 * collision world, which does not exist until the current World has a collider. Expected numbers
 * follow from the default shapes, a box one unit wide and a sphere of radius 0.5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {
class QueryTest : public ::testing::Test {
protected:
    // Hands back the component so the test can still change its shape, its layer or its pose after
    // it was added; the queries must see those later changes.
    template <class C> C* Make(const std::string& name, const Vec3& pos) {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetPosition(pos);
        return go->AddComponent<C>();
    }
    // Sorted, so a test does not depend on the order in which a query reports its hits.
    std::vector<std::string> Names(const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs)
            out.push_back(c->gameObject()->name);
        std::sort(out.begin(), out.end());
        return out;
    }
    World world;
};
} // namespace

TEST_F(QueryTest, OverlapSphereFindsEveryShapeWithinTheRadius) {
    Make<SphereCollider>("sphere", Vec3(3, 0, 0))->radius = 0.5f;    // nearest point at 2.5
    auto* box = Make<BoxCollider>("box", Vec3(0, 0, 3.2f));          // face at 2.7
    box->transform()->SetEulerAngles(Vec3(0, 45, 0));                // rotated: corner at 2.49
    Make<CapsuleCollider>("capsule", Vec3(-3, 0, 0))->direction = 2; // side at 2.5
    // Its nearest point is at 2.4 - 0.1 = 2.3 and the floor lies at 2.2, so these two stay within
    // the smaller radius below as well.
    auto* trig = Make<SphereCollider>("trigger", Vec3(0, 2.4f, 0));
    trig->isTrigger = true;
    trig->radius = 0.1f;
    Make<MeshCollider>("floor", Vec3(0, -2.2f, 0))->SetPlane(10, 10);
    Make<SphereCollider>("far", Vec3(0, 0, -4));
    // Lies at the very centre of the query, so only being inactive can keep it out.
    auto* hidden = Make<SphereCollider>("hidden", Vec3(0));
    hidden->gameObject()->SetActive(false);

    // The radii 2.55 and 2.45 lie on either side of the box, capsule and sphere, whose nearest
    // points are at 2.49 to 2.5, so a small error in those distances shows. The far sphere begins
    // at 3.5, outside both.
    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0), 2.55f)),
              (std::vector<std::string>{"box", "capsule", "floor", "sphere", "trigger"}));
    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0), 2.45f)), (std::vector<std::string>{"floor", "trigger"}));
    // A pose changed by code is seen at once, before any physics step.
    box->transform()->SetPosition(Vec3(0, 0, 10));
    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0), 2.55f)),
              (std::vector<std::string>{"capsule", "floor", "sphere", "trigger"}));
}

TEST_F(QueryTest, OverlapSphereHonoursTheLayerMask) {
    auto* a = Make<SphereCollider>("a", Vec3(0));
    Make<SphereCollider>("b", Vec3(0.5f, 0, 0));
    // Both spheres touch the query, so the mask alone decides. The layer is set after the collider
    // was added and must still count.
    a->gameObject()->layer = 5;
    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0), 1, 1u << 5)), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0), 1, ~(1u << 5))), (std::vector<std::string>{"b"}));
}

// The fixture's World exists but holds no collider, so there is no collision world, and the
// queries must cope with that.
TEST_F(QueryTest, NoWorldMeansNoResults) {
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0), 100).empty());
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0)));
}

// The wall's near face is at 10 - 0.5 = 9.5. The zone lies in front of it, but a ray passes
// through triggers unless the last argument asks for them.
TEST_F(QueryTest, RaycastHitsTheNearestSolidCollider) {
    auto* wall = Make<BoxCollider>("wall", Vec3(10, 0, 0));
    Make<BoxCollider>("behind", Vec3(15, 0, 0));
    auto* zone = Make<SphereCollider>("zone", Vec3(5, 0, 0));
    zone->isTrigger = true;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 100, &hit));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_NEAR(hit.distance, 9.5f, 0.05f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    // A reach of 9 ends half a unit short of the wall.
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 9));
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 100, &hit, Physics::ALL_LAYERS, true));
    EXPECT_EQ(hit.collider, zone);
    wall->gameObject()->layer = 3;
    // With the wall's layer masked out, the ray goes on to the box behind it.
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 100, &hit, ~(1u << 3)));
    EXPECT_EQ(hit.collider->gameObject()->name, "behind");
}

TEST_F(QueryTest, DynamicBodyFallsAndRestsOnTheGround) {
    // The ground's top is at y = 0, so a ball of radius 0.5 comes to rest with its centre at 0.5.
    auto* ground = Make<BoxCollider>("ground", Vec3(0, -0.5f, 0));
    ground->size = Vec3(20, 1, 20);
    auto* ball = Make<SphereCollider>("ball", Vec3(0, 5, 0));
    auto* rb = ball->gameObject()->AddComponent<Rigidbody>();
    auto* fixed = Make<SphereCollider>("fixed", Vec3(5, 5, 0));
    fixed->gameObject()->AddComponent<Rigidbody>()->isKinematic = true;
    for (int i = 0; i < 180; ++i)
        world.Frame(1 / 60.f);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.06f);
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 0.05f);
    EXPECT_FLOAT_EQ(fixed->transform()->position().y, 5);

    rb->useGravity = false;
    // Half a second at 3 units per second lifts the ball by 1.5, from 0.5 to 2. It was at rest, so
    // setting the velocity must also get it moving again.
    rb->SetVelocity(Vec3(0, 3, 0));
    for (int i = 0; i < 30; ++i)
        world.Frame(1 / 60.f);
    EXPECT_NEAR(ball->transform()->position().y, 2.0f, 0.15f);
}

TEST_F(QueryTest, MovePositionAndImpulse) {
    auto* ball = Make<SphereCollider>("ball", Vec3(0));
    auto* rb = ball->gameObject()->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = 2;
    world.Frame(0.02f);
    rb->AddForce(Vec3(4, 0, 0), ForceMode::Impulse); // 2 units per second
    world.Frame(0.5f);
    EXPECT_NEAR(rb->velocity().x, 2, 1e-3f);
    rb->MovePosition(Vec3(0, 0, 7));
    // One short frame must cover all 7 units: the move goes to the target whatever the body's
    // velocity is.
    world.Frame(0.02f);
    EXPECT_NEAR(ball->transform()->position().z, 7, 1e-3f);
}

// Each world has its own collision world, gone with its last collider.
TEST_F(QueryTest, WorldsDoNotShareColliders) {
    Make<SphereCollider>("mine", Vec3(0));
    PhysicsWorld* first = PhysicsWorld::Current();
    ASSERT_NE(first, nullptr);
    {
        // A new World becomes the current one at once, before it has a collider. When it ends with
        // this block, the first world is current again, with the same collision world and
        // colliders as before.
        World other;
        EXPECT_EQ(PhysicsWorld::Current(), nullptr);
        other.CreateGameObject("theirs")->AddComponent<SphereCollider>();
        ASSERT_NE(PhysicsWorld::Current(), nullptr);
        EXPECT_NE(PhysicsWorld::Current(), first);
        EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0), 1)), (std::vector<std::string>{"theirs"}));
    }
    EXPECT_EQ(PhysicsWorld::Current(), first);
    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0), 1)), (std::vector<std::string>{"mine"}));
}

TEST_F(QueryTest, ABodyWithTwoCollidersFallsAsOne) {
    auto* ground = Make<BoxCollider>("ground", Vec3(0, -0.5f, 0));
    ground->size = Vec3(20, 1, 20);
    auto* crate = Make<BoxCollider>("crate", Vec3(0, 3, 0));
    // The sphere's top is 0.4 + 0.25 = 0.65 above the crate's centre and the box's only 0.5. Both
    // belong to one body, and the Rigidbody is added last, so it must take in colliders that are
    // already there.
    auto* handle = crate->gameObject()->AddComponent<SphereCollider>();
    handle->center = Vec3(0, 0.4f, 0); // pokes out of the box's top: still no push on its own body
    handle->radius = 0.25f;
    crate->gameObject()->AddComponent<Rigidbody>();
    for (int i = 0; i < 120; ++i)
        world.Frame(1 / 60.f);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.06f); // the box rests, the sphere rides along
    EXPECT_NEAR(handle->bounds().center.y, 0.9f, 0.06f);
}
