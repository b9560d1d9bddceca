#pragma once
// The rows of the save file: reading each one by its kind (a row that does not fit its kind
// is reported, never taken for another value), writing one with its generation, setting a bad
// one aside for inspection, and naming why the file cannot be used.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/SaveMerge.h"
#include "engine/store/SaveStatus.h"

struct sqlite3;

namespace engine::saverows {

// A row that could not be read, with the reason in words.
struct BadRow {
    std::string key;
    std::string reason;
};

struct Rows {
    std::map<std::string, StoredRow> good;
    std::vector<BadRow> bad;
    std::vector<std::string> notes; // values read after a fix (a number in text, one clamped)
};

// Reads every row; false with `error` set when the table cannot be read at all. `rc` gets
// SQLite's result code then.
bool ReadAll(sqlite3* db, Rows* out, std::string* error, int* rc);
// One row: nullopt when absent; `bad` set (and nullopt returned) when it does not read.
bool ReadOne(sqlite3* db, const std::string& key, std::optional<StoredRow>* row, std::string* bad);
bool Upsert(sqlite3* db, const std::string& key, const PrefValue& v, int64_t gen);
bool Erase(sqlite3* db, const std::string& key);
// Copies the stored row of `key` into the table prefs_aside with `reason`, then removes it.
bool SetAside(sqlite3* db, const std::string& key, const std::string& reason);
// Adds the generation column to a table written before it existed.
bool EnsureGenerationColumn(sqlite3* db, std::string* error);

// Why the save at `path` cannot be written, from SQLite's result code and the device.
SaveProblem Diagnose(int rc, const std::string& path);

} // namespace engine::saverows
