// Crowd cost per frame: agents wandering the largest arena (150 x 135 with obstacles) the
// way computer dinosaurs do: a new random destination whenever less than 2 units remain.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {
// Other work on the machine only ever slows a run down: the fastest repetition is the cost.
double MinOf(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
uint32_t g_seed = 777;
float Rand(float lo, float hi) {
    g_seed = g_seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(g_seed >> 8) / float(1u << 24);
}

long g_replans = 0;

struct Wanderer : Component {
    DINO_COMPONENT(Wanderer, Component)
    NavMeshAgent* agent = nullptr;
    void Update() override {
        if (agent->remainingDistance() >= 2) return;
        for (int tries = 0; tries < 20; ++tries) {
            NavMeshHit hit;
            if (NavMesh::SamplePosition(Vec3(Rand(-85, 63), 0, Rand(-80, 55)), &hit, 100)) {
                ++g_replans;
                agent->SetDestination(hit.position);
                return;
            }
        }
    }
};

GameObject* BuildArena(World& world) {
    world.BeginBatch();
    GameObject* level = world.CreateGameObject("Arena");
    GameObject* ground = world.CreateGameObject("Ground", level->transform());
    ground->transform()->SetPosition(Vec3(-11, -0.5f, -12.5f));
    ground->AddComponent<BoxCollider>()->size = Vec3(150, 1, 135);
    for (int i = 0; i < 30; ++i) {
        GameObject* rock = world.CreateGameObject("Rock", level->transform());
        rock->transform()->SetPosition(Vec3(Rand(-80, 60), 1.5f, Rand(-75, 50)));
        rock->transform()->SetEulerAngles(Vec3(0, Rand(0, 90), 0));
        rock->AddComponent<BoxCollider>()->size = Vec3(Rand(2, 8), 3, Rand(2, 8));
        rock->AddComponent<NavMeshObstacle>();
    }
    level->AddComponent<NavMeshSurface>()->key = "bench/arena";
    world.EndBatch();
    return level;
}

void AddDinos(World& world, int count, bool withColliders) {
    for (int i = 0; i < count; ++i) {
        GameObject* dino = world.CreateGameObject("Dino");
        NavMeshHit hit;
        while (!NavMesh::SamplePosition(Vec3(Rand(-85, 63), 0, Rand(-80, 55)), &hit, 5)) {
        }
        dino->transform()->SetPosition(hit.position);
        auto* agent = dino->AddComponent<NavMeshAgent>();
        agent->speed = 6;
        agent->obstacleAvoidanceType = ObstacleAvoidanceType::LowQualityObstacleAvoidance;
        dino->AddComponent<Wanderer>()->agent = agent;
        if (!withColliders) continue;
        dino->layer = 9;
        dino->AddComponent<CapsuleCollider>();
        GameObject* sight = world.CreateGameObject("Sight", dino->transform());
        sight->layer = 10;
        auto* s = sight->AddComponent<SphereCollider>();
        s->isTrigger = true;
        s->radius = 12;
    }
}

// Frame time of the crowd alone; arg 1 chooses detail everywhere (0) or only within 30 units
// of a focus point (1), as the game does around the user's dinosaur.
void BM_CrowdWander(benchmark::State& state) {
    World world;
    BuildArena(world);
    AddDinos(world, int(state.range(0)), false);
    NavMesh::SetDetailFocus(Vec3(0), state.range(1) ? 30.f : 0.f);
    for (int i = 0; i < 120; ++i)
        world.Frame(1 / 60.f); // settle the first paths
    long replans = g_replans;
    for (auto _ : state)
        world.Frame(1 / 60.f);
    state.counters["agents"] = double(NavWorld::Of(&world)->agentCount());
    state.counters["replans"] =
        benchmark::Counter(double(g_replans - replans), benchmark::Counter::kAvgIterations);
    NavMesh::SetDetailFocus(Vec3(0), 0);
}
BENCHMARK(BM_CrowdWander)
    ->ArgsProduct({{100, 500, 1000, 2000}, {0, 1}})
    ->ArgNames({"agents", "focus"})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", MinOf);

// The whole actor load: wandering agents with a body and a sight volume each, one frame at
// 60 frames per second (a physics step on most frames, as in the game).
void BM_ActorsFrame(benchmark::State& state) {
    World world;
    Physics::ResetLayerCollisions();
    Physics::IgnoreLayerCollision(10, 10);
    Physics::IgnoreLayerCollision(10, 0);
    BuildArena(world);
    AddDinos(world, int(state.range(0)), true);
    NavMesh::SetDetailFocus(Vec3(0), 30);
    for (int i = 0; i < 120; ++i)
        world.Frame(1 / 60.f);
    for (auto _ : state)
        world.Frame(1 / 60.f);
    state.counters["pairs"] = double(PhysicsWorld::Of(&world)->triggerPairCount());
    NavMesh::SetDetailFocus(Vec3(0), 0);
    Physics::ResetLayerCollisions();
}
BENCHMARK(BM_ActorsFrame)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", MinOf);

void BM_BakeArena(benchmark::State& state) {
    for (auto _ : state) {
        NavMesh::ClearCache();
        World world;
        BuildArena(world);
    }
}
BENCHMARK(BM_BakeArena)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", MinOf);
} // namespace
