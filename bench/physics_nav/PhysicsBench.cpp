// Physics step cost with the game's worst arena: agents with a capsule body and a large
// sight trigger each, a ground box and obstacles. Sight volumes ignore each other and the
// static geometry through the layer matrix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {
// Other work on the machine only ever slows a run down: the fastest repetition is the cost.
double MinOf(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
constexpr int LAYER_ACTORS = 9;
constexpr int LAYER_SIGHT = 10;
constexpr int LAYER_LEVEL = 11;

// Listens like a sight volume does: enter and exit only.
struct Watcher : Component {
    DINO_COMPONENT(Watcher, Component)
    int seen = 0;
    void OnTriggerEnter(Collider&) override { ++seen; }
    void OnTriggerExit(Collider&) override { --seen; }
};

// `agents` and `velocity` are parallel: index i is the same actor in both. The Transform pointers
// are borrowed from objects in `world`, so no actor may be destroyed while Move still walks the
// list.
struct Arena {
    World world;
    std::vector<Transform*> agents;
    std::vector<Vec3> velocity;
    uint32_t seed = 12345;
    float Rand(float lo, float hi) {
        // Unsigned overflow wraps, so the seed needs no check. Its top 24 bits over 2^24 give a
        // fraction from 0 to just under 1: 8388608 gives 0.5, so Rand(-80, 60) returns -10.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    }

    explicit Arena(int count) {
        // The layer matrix is set through static calls, not through this world: without the reset,
        // pairs ignored by an earlier benchmark would carry over.
        Physics::ResetLayerCollisions();
        Physics::IgnoreLayerCollision(LAYER_SIGHT, LAYER_SIGHT);
        Physics::IgnoreLayerCollision(LAYER_SIGHT, LAYER_LEVEL);
        GameObject* ground = world.CreateGameObject("ground");
        ground->layer = LAYER_LEVEL;
        // Centred here, the box spans x -86 to 64 and z -80 to 55 with its top at y 0, which
        // covers the area the actors are placed in.
        ground->transform()->SetPosition(Vec3(-11, -0.5f, -12.5f));
        ground->AddComponent<BoxCollider>()->size = Vec3(150, 1, 135);
        for (int i = 0; i < 20; ++i) {
            GameObject* rock = world.CreateGameObject("rock");
            rock->layer = LAYER_LEVEL;
            rock->transform()->SetPosition(Vec3(Rand(-80, 60), 1, Rand(-75, 50)));
            rock->AddComponent<BoxCollider>()->size = Vec3(4, 2, 4);
        }
        for (int i = 0; i < count; ++i) {
            GameObject* dino = world.CreateGameObject("dino");
            dino->layer = LAYER_ACTORS;
            dino->transform()->SetPosition(Vec3(Rand(-85, 63), 1, Rand(-80, 55)));
            dino->AddComponent<CapsuleCollider>();
            dino->AddComponent<Rigidbody>()->isKinematic = true;
            // As a child of the actor, the sight volume follows when Move writes the parent's
            // position.
            GameObject* sight = world.CreateGameObject("sight", dino->transform());
            sight->layer = LAYER_SIGHT;
            auto* s = sight->AddComponent<SphereCollider>();
            s->isTrigger = true;
            s->radius = 12;
            sight->AddComponent<Watcher>();
            agents.push_back(dino->transform());
            velocity.push_back(Vec3(Rand(-3, 3), 0, Rand(-3, 3)));
        }
        world.Frame(0.02f);
    }

    void Move() {
        for (size_t i = 0; i < agents.size(); ++i) {
            Vec3 p = agents[i]->localPosition() + velocity[i] * 0.02f;
            // The position past the edge is still written; only the velocity turns, and the next
            // move brings the actor back. At x 62.98 with velocity 3 it goes to 63.04, then
            // returns to 62.98.
            if (p.x < -85 || p.x > 63) velocity[i].x = -velocity[i].x;
            if (p.z < -80 || p.z > 55) velocity[i].z = -velocity[i].z;
            agents[i]->SetLocalPosition(p);
        }
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Arena arena(int(state.range(0)));
    for (auto _ : state) {
        arena.Move();
        arena.world.Frame(0.02f); // exactly one physics step
    }
    PhysicsWorld* pw = PhysicsWorld::Of(&arena.world);
    state.counters["pairs"] = double(pw->triggerPairCount());
    state.counters["colliders"] = double(pw->colliderCount());
    Physics::ResetLayerCollisions();
}
// The arena keeps its size while the count grows, so overlapping pairs rise roughly with the
// square of the count.
BENCHMARK(BM_PhysicsStep)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", MinOf);

void BM_OverlapSphere(benchmark::State& state) {
    Arena arena(1000);
    size_t found = 0;
    for (auto _ : state) {
        // A new random centre per query keeps one lucky spot from deciding the result. The world
        // is not stepped in this loop.
        found += Physics::OverlapSphere(Vec3(arena.Rand(-80, 60), 1, arena.Rand(-75, 50)), 5).size();
        benchmark::DoNotOptimize(found);
    }
    Physics::ResetLayerCollisions();
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", MinOf);
} // namespace
