#pragma once
// The save file's on-disk contract: how a file is recognised as ours, created, checked and,
// when unusable, moved aside. Used by KeyValueStore::Open.
#include <string>

struct sqlite3;

namespace engine::savefile {

// Our files carry this application id and schema version in their header.
inline constexpr int APPLICATION_ID = 0x44494E4F; // "DINO"
inline constexpr int SCHEMA_VERSION = 1;

enum class Verdict {
    Ours,        // a store of this game: use it
    Fresh,       // an empty database: create the schema in it
    NotDatabase, // not an SQLite database at all (or an empty file)
    Damaged,     // a database whose pages fail the integrity check
    WrongSchema, // a database, but not one of ours (or of another version)
};
const char* VerdictText(Verdict v);

// Whether the file at `path` exists and holds zero bytes (SQLite would take it as empty).
bool IsEmptyFile(const std::string& path);
// Looks at an open connection without changing the file. `detail` gets SQLite's words.
Verdict Inspect(sqlite3* db, std::string* detail);
// Creates the table and stamps the header; false with `error` set on failure.
bool CreateSchema(sqlite3* db, std::string* error);
// Renames `path` (and its journal side files) to `path` + ".corrupt-YYYYMMDD-HHMMSS" (UTC),
// with "-2", "-3"... when that name is taken. Returns the new path, or empty with `error`.
std::string MoveAside(const std::string& path, std::string* error);

} // namespace engine::savefile
