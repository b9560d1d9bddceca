#pragma once
// How a write meets what is stored: every copy of the game writing one save merges its value
// with the stored one by the key's rule, so progress only moves forward whichever copy wrote
// last, and a copy that was left idle can never take the save back.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/store/PrefValue.h"

namespace engine {

enum class MergeRule {
    Later,      // the write replaces the stored value (settings); between two files, the newer row
    Max,        // the larger number (levels, counters, flags that only ever switch on)
    Union,      // JSON arrays of integers: the stored ones, then the new ones in their order
    First,      // a stored value is kept (first-launch time)
    Generation, // only a write based on the stored row's current generation replaces it
};

// The rule of each stored key; keys it does not know merge by `Later`.
using MergeRules = std::function<MergeRule(const std::string& key)>;

struct StoredRow {
    PrefValue value;
    int64_t gen = 0;
};

struct MergeInput {
    std::optional<StoredRow> stored; // absent when no row is stored
    PrefValue incoming;
    int64_t incomingGen = 0; // a local write: the generation it was based on; a file: the row's own
    bool fromFile = false;   // merging another copy's file rather than a write of this copy
};

struct MergeResult {
    PrefValue value;
    bool keepStored = false; // nothing to write: the stored row wins
    bool storedBad = false;  // the stored row cannot be read for this key: set it aside first
};

MergeResult Merge(MergeRule rule, const MergeInput& in);

// The integer a value stands for: an integer, or text holding one ("12"). Values beyond 32 bits
// are clamped to the int range.
std::optional<int> AsInt(const PrefValue& v);

} // namespace engine
