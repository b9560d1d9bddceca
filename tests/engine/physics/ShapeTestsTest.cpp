// The trigger pass decides box and capsule contacts without the collision library; these
// answers must agree with it.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <random>

#include "engine/physics/ShapeTests.h"

namespace engine {
namespace {

// Takes half extents, so a box of half extent 1 is 2 wide. Angles are given in degrees and
// converted, because the quaternion is built from radians.
WorldShape Box(Vec3 center, Vec3 half, Vec3 eulerDeg = Vec3(0)) {
    WorldShape s;
    s.kind = WorldShape::Box;
    s.center = center;
    s.halfExtents = half;
    s.rotation = Quat(glm::radians(eulerDeg));
    return s;
}

// The ends a and b are the centres of the round caps, so the whole capsule is longer than the
// segment by twice the radius. No rotation is set: the segment alone gives the direction.
WorldShape Capsule(Vec3 a, Vec3 b, float radius) {
    WorldShape s;
    s.kind = WorldShape::Capsule;
    s.center = (a + b) * 0.5f;
    s.segA = a;
    s.segB = b;
    s.radius = radius;
    return s;
}

struct Case {
    const char* name;
    WorldShape a, b;
    bool touch;
};

TEST(ShapeTests, BoxAndCapsulePairsHaveExactAnswers) {
    const Vec3 ONE(1);
    // The distances sit just on either side of contact. A unit box turned by 45 degrees reaches
    // 1.414, so with an unturned one it touches up to 2.414 (2.3 does, 2.5 does not), and two
    // crossed edges meet at 2.83 (2.7 touches, 3 does not). The capsule line at 1.5, 1.5 passes
    // the box's edge at 0.707, between the radii 0.6 and 0.75.
    const Case CASES[] = {
        {"boxes apart on x", Box(Vec3(0), ONE), Box(Vec3(2.1f, 0, 0), ONE), false},
        {"boxes sharing a face", Box(Vec3(0), ONE), Box(Vec3(1.99f, 0, 0), ONE), true},
        {"box inside a box", Box(Vec3(0), Vec3(5)), Box(Vec3(1, 1, 1), Vec3(0.1f)), true},
        // Face axes overlap here; only an edge cross product separates them.
        {"crossed edges apart", Box(Vec3(0), ONE, Vec3(0, 0, 45)), Box(Vec3(0, 3, 0), ONE, Vec3(45, 0, 0)),
         false},
        {"crossed edges touching", Box(Vec3(0), ONE, Vec3(0, 0, 45)),
         Box(Vec3(0, 2.7f, 0), ONE, Vec3(45, 0, 0)), true},
        {"turned corner reaches", Box(Vec3(0), ONE, Vec3(0, 45, 0)), Box(Vec3(2.3f, 0, 0), ONE), true},
        {"turned corner short", Box(Vec3(0), ONE, Vec3(0, 45, 0)), Box(Vec3(2.5f, 0, 0), ONE), false},
        {"capsule through a box, ends outside", Box(Vec3(0), ONE),
         Capsule(Vec3(-3, 0, 0), Vec3(3, 0, 0), 0.1f), true},
        {"capsule past a corner", Box(Vec3(0), ONE), Capsule(Vec3(-3, 1.5f, 1.5f), Vec3(3, 1.5f, 1.5f), 0.6f),
         false},
        {"capsule grazing a corner", Box(Vec3(0), ONE),
         Capsule(Vec3(-3, 1.5f, 1.5f), Vec3(3, 1.5f, 1.5f), 0.75f), true},
        {"capsule end cap on a face", Box(Vec3(0), ONE), Capsule(Vec3(0, 1.4f, 0), Vec3(0, 4, 0), 0.5f),
         true},
        {"capsule above a turned box", Box(Vec3(0), ONE, Vec3(0, 0, 45)),
         Capsule(Vec3(-2, 1.6f, 0), Vec3(2, 1.6f, 0), 0.1f), false},
    };
    for (const Case& c : CASES) {
        EXPECT_EQ(TestShapes(c.a, c.b) == ShapeTest::Overlap, c.touch) << c.name;
        // The answer must not depend on which shape comes first, including when one is a box and
        // the other a capsule.
        EXPECT_EQ(TestShapes(c.b, c.a) == ShapeTest::Overlap, c.touch) << c.name << " (swapped)";
    }
}

// Bullet's own answer for the same pair.
struct AnyContact final : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet can also report points where the shapes are close but still apart, with a
        // positive distance. Those are no contact; a distance of exactly zero is.
        if (cp.getDistance() <= 0) hit = true;
        return 0;
    }
};

// The dispatcher and the world keep pointers to the members before them, so the order of
// declaration matters: each is built after, and destroyed before, what it points to.
struct BulletPair {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    bool Touch(const WorldShape& a, const WorldShape& b) {
        // The collision objects hold plain pointers to these shapes, so the shapes are declared
        // first and outlive them. The objects are never added to the world; the pair test works on
        // them directly.
        std::unique_ptr<btCollisionShape> sa = Shape(a), sb = Shape(b);
        btCollisionObject oa, ob;
        oa.setCollisionShape(sa.get());
        ob.setCollisionShape(sb.get());
        oa.setWorldTransform(Pose(a));
        ob.setWorldTransform(Pose(b));
        AnyContact cb;
        world.contactPairTest(&oa, &ob, cb);
        return cb.hit;
    }
    static std::unique_ptr<btCollisionShape> Shape(const WorldShape& s) {
        if (s.kind == WorldShape::Box)
            return std::make_unique<btBoxShape>(btVector3(s.halfExtents.x, s.halfExtents.y, s.halfExtents.z));
        // Bullet's capsule height is the distance between the cap centres without the caps, which
        // is just the segment's length.
        return std::make_unique<btCapsuleShape>(s.radius, glm::length(s.segB - s.segA));
    }
    static btTransform Pose(const WorldShape& s) {
        Quat q = s.rotation;
        if (s.kind == WorldShape::Capsule) { // Bullet's capsule runs along Y
            // Needs a segment of some length, since a zero vector has no direction.
            Vec3 dir = glm::normalize(s.segB - s.segA);
            q = glm::rotation(Vec3(0, 1, 0), dir);
        }
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(s.center.x, s.center.y, s.center.z));
    }
};

// Scales about the shape's own centre. A capsule's segment stays as it is and only its radius
// changes, so a larger factor always gives a shape that contains the smaller one.
WorldShape Scaled(WorldShape s, float k) {
    s.halfExtents *= k;
    s.radius *= k;
    return s;
}

TEST(ShapeTests, RandomBoxesAndCapsulesAgreeWithTheCollisionLibrary) {
    // A fixed seed repeats the same pairs on each run, so the pair number in a failure message can
    // be found again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-3, 3), size(0.2f, 2), angle(-180, 180);
    auto randomBox = [&] {
        return Box(Vec3(pos(rng), pos(rng), pos(rng)), Vec3(size(rng), size(rng), size(rng)),
                   Vec3(angle(rng), angle(rng), angle(rng)));
    };
    auto randomCapsule = [&] {
        Vec3 a(pos(rng), pos(rng), pos(rng)), d(pos(rng), pos(rng), pos(rng));
        // The small offset keeps the segment from having no length when d comes out as zero.
        return Capsule(a, a + d + Vec3(0.01f, 0, 0), size(rng) * 0.5f);
    };
    BulletPair bullet;
    int compared = 0, touching = 0;
    for (int i = 0; i < 3000; ++i) {
        WorldShape a = randomBox(), b = i % 2 ? randomBox() : randomCapsule();
        // The true pair lies between the shrunken and the grown one. If those two agree, contact
        // is clear by a margin and the pair itself must give the same answer; if they differ, it
        // is skipped.
        bool small = TestShapes(Scaled(a, 0.97f), Scaled(b, 0.97f)) == ShapeTest::Overlap;
        bool large = TestShapes(Scaled(a, 1.03f), Scaled(b, 1.03f)) == ShapeTest::Overlap;
        if (small != large) continue; // too near the boundary for the library's tolerance
        bool ours = TestShapes(a, b) == ShapeTest::Overlap;
        ASSERT_EQ(ours, small) << "pair " << i;
        ASSERT_EQ(ours, bullet.Touch(a, b)) << "pair " << i << (i % 2 ? " (boxes)" : " (box, capsule)");
        ++compared;
        touching += ours;
    }
    // These limits keep the test meaningful: few pairs may be skipped, and both answers must come
    // up often, so that a test which always said yes or always no could not pass unnoticed.
    EXPECT_GT(compared, 2500);
    EXPECT_GT(touching, compared / 5);
    EXPECT_LT(touching, compared * 4 / 5);
}

} // namespace
} // namespace engine
