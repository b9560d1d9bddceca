// Colliders placed absurdly far off (a template's number typed wrong, a scale multiplied
// past the float range) cost the trigger pass nothing extra and never break the contacts of
// the others.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {
struct Touches : Component {
    DINO_COMPONENT(Touches, Component)
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

constexpr float INF = std::numeric_limits<float>::infinity();
} // namespace

// A table of strays beside a zone and a body that touch: the pair still meets, a stray out
// of the float range is named once and meets nothing, the others are only far.
TEST(FarColliderTest, FarAndNonFiniteCollidersLeaveTheTriggerPassAlone) {
    struct Case {
        const char* what;
        std::vector<Vec3> far;
        float radius;
        bool placeless;
    };
    const float NaN = std::nanf("");
    const Case CASES[] = {
        {"one 1e30 away", {Vec3(1e30f, 0, 0)}, 1, false},
        {"two at opposite ends of the float range", {Vec3(-3e38f, 0, 0), Vec3(3e38f, 0, 3e38f)}, 1, false},
        {"one at infinity", {Vec3(INF, 0, 0)}, 1, true},
        {"one at minus infinity", {Vec3(0, 0, -INF)}, 1, true},
        {"one not a number", {Vec3(NaN, 0, 0)}, 1, true},
        {"a sphere of radius 1e30", {Vec3(5, 0, 5)}, 1e30f, false},
        {"a sphere of infinite radius", {Vec3(5, 0, 5)}, INF, true},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        Debug::SetPrinting(false);
        Debug::ClearCapture();
        World world;
        auto zone = [&](const Vec3& at) {
            GameObject* go = world.CreateGameObject("zone");
            go->transform()->SetPosition(at);
            go->AddComponent<SphereCollider>()->isTrigger = true;
            world.CreateGameObject("body")->AddComponent<SphereCollider>()->transform()->SetPosition(
                at + Vec3(0.5f, 0, 0));
            return go->AddComponent<Touches>();
        };
        Touches* near = zone(Vec3(0));
        Touches* farOut = zone(Vec3(0, 0, 1e6f)); // beyond the grid's reach, still met
        for (const Vec3& p : c.far) {
            GameObject* go = world.CreateGameObject("stray");
            go->transform()->SetPosition(p);
            auto* s = go->AddComponent<SphereCollider>();
            s->radius = c.radius;
            s->isTrigger = true;
        }
        for (int i = 0; i < 3; ++i)
            world.Frame(1 / 60.f);
        const int covered = c.radius > 1 && !c.placeless; // the huge sphere reaches both zones
        EXPECT_EQ(near->enters, 1 + covered);
        EXPECT_EQ(farOut->enters, 1 + covered);
        EXPECT_EQ(Debug::ErrorCount(), c.placeless ? int(c.far.size()) : 0);
        if (c.placeless) {
            EXPECT_TRUE(Debug::Contains("'stray' spans"));
        }
        Debug::SetPrinting(true);
    }
}
