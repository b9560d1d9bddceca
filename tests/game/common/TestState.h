#pragma once
// The process-wide state the game tests start from (clocks, log capture, random numbers, the
// save store) and what they read back from the log.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"

namespace testkit {

// Clocks at zero, an empty log capture that prints nothing, random numbers from `seed`.
inline void ResetProcessState(uint64_t seed) {
    engine::Time::Reset();
    engine::Debug::ClearCapture();
    engine::Debug::SetPrinting(false);
    engine::Random::InitState(seed);
}

// `store`, opened in memory, becomes the save store.
inline void UseMemoryStore(engine::KeyValueStore& store) {
    store.Open(engine::KeyValueStore::MEMORY);
    engine::Prefs::SetStore(&store);
}

// The error lines logged since the capture was cleared, one a line, but for those that start
// with one of `ignored`.
inline std::string ErrorsText(std::initializer_list<std::string_view> ignored = {}) {
    std::string out;
    for (const auto& l : engine::Debug::Lines()) {
        if (l.level != engine::LogLevel::Error) continue;
        bool skip = false;
        for (std::string_view prefix : ignored)
            skip = skip || std::string_view(l.text).substr(0, prefix.size()) == prefix;
        if (!skip) out += l.text + "\n";
    }
    return out;
}

} // namespace testkit
