// The cost of a write-through Set on the game's thread. Checkpoints run on the background
// thread (off the hot path), so what is measured is one committed append to the journal.
// Each benchmark reports the median and the 99th percentile of a single write.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct BenchDir {
    fs::path path;
    BenchDir() {
        std::string tmpl = (fs::temp_directory_path() / "dino-store-bench-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void ReportPercentiles(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["max_us"] = us.back();
}

// `mode`: 0 = in memory, 1 = file with the checkpoint thread, 2 = file, never checkpointed.
template <class WriteFn> void RunWrites(benchmark::State& state, WriteFn write) {
    Debug::SetPrinting(false);
    BenchDir dir;
    KeyValueStore store;
    int mode = int(state.range(0));
    store.Open(mode == 0 ? KeyValueStore::MEMORY : (dir.path / "prefs.db").string());
    if (mode == 1) store.StartCheckpointThread(50);
    std::vector<double> us;
    us.reserve(1 << 16);
    int i = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        write(store, i++);
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    ReportPercentiles(state, us);
    state.counters["journal_frames"] = store.JournalFrames();
}

void BM_SetInt(benchmark::State& state) {
    RunWrites(state, [](KeyValueStore& s, int i) { s.SetInt("LEVEL" + std::to_string(i % 64), i); });
}

void BM_SetString(benchmark::State& state) {
    std::string text = "[3,7,12,15,18,22,31,40,41,42,43,44]";
    RunWrites(state, [&](KeyValueStore& s, int i) {
        s.SetString("UNLOCK" + std::to_string(i % 16), text + std::to_string(i));
    });
}

// What the game pays when it checkpoints on a state change, for a journal of N writes.
void BM_CheckpointAfterWrites(benchmark::State& state) {
    Debug::SetPrinting(false);
    BenchDir dir;
    KeyValueStore store;
    store.Open((dir.path / "prefs.db").string());
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 0; n < state.range(0); ++n)
            store.SetInt("k" + std::to_string(n % 64), ++i);
        state.ResumeTiming();
        store.Checkpoint();
    }
}

} // namespace

BENCHMARK(BM_SetInt)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Iterations(20000);
BENCHMARK(BM_SetString)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Iterations(20000);
BENCHMARK(BM_CheckpointAfterWrites)->Arg(10)->Arg(100)->Arg(1000)->Iterations(50);
