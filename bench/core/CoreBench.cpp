// The object model's own cost: making, stepping and destroying 10,000 objects of three
// components each, and the per-frame cost of a frame over 10,000 live objects whose
// components do nothing.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

using namespace engine;

namespace {

struct Ticker : Component {
    DINO_COMPONENT(Ticker, Component)
    int ticks = 0;
    void Update() override { ++ticks; }
};

struct Idle : Component {
    DINO_COMPONENT(Idle, Component)
};

constexpr int OBJECTS = 10000;

void Populate(World& w) {
    for (int i = 0; i < OBJECTS; ++i) {
        GameObject* go = w.CreateGameObject("o");
        go->AddComponent<Ticker>();
        go->AddComponent<Idle>();
        go->AddComponent<Idle>();
    }
}

void BM_CreateUpdateDestroy10k(benchmark::State& state) {
    for (auto _ : state) {
        World w;
        Populate(w);
        w.Frame(1 / 60.f);
        for (GameObject* go : std::vector<GameObject*>(w.roots()))
            w.Destroy(go);
        w.Frame(1 / 60.f);
        benchmark::DoNotOptimize(w.ObjectCount());
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_CreateUpdateDestroy10k)->Unit(benchmark::kMillisecond);

void BM_EmptyFrame10kLive(benchmark::State& state) {
    World w;
    Populate(w);
    w.Frame(1 / 60.f); // creation and start steps out of the way
    for (auto _ : state)
        w.Frame(1 / 60.f);
}
BENCHMARK(BM_EmptyFrame10kLive)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
