#pragma once
// The save file's on-disk contract: how a file is recognised as ours, created, checked and,
// when its content is wrong, moved aside. A file that only cannot be read right now (locked,
// a failing device) is never judged. Used by KeyValueStore::Open.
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
    WrongSchema, // a database, but not one of ours
    Newer,       // ours, written by a newer version of the game: read it, never write it
    Unreadable,  // the file cannot be read now (locked, device error): leave it alone
};
// Whether the file's content is wrong, so that it is moved aside.
bool IsDamage(Verdict v);
const char* VerdictText(Verdict v);

// Whether the file at `path` exists and holds zero bytes (SQLite would take it as empty).
bool IsEmptyFile(const std::string& path);
// Looks at an open connection without changing the file. `detail` gets SQLite's words and
// `rc` SQLite's result code when the verdict is Unreadable.
Verdict Inspect(sqlite3* db, std::string* detail, int* rc = nullptr);
// Creates the table and stamps the header (a copy starting at the same moment may have done it
// already); false with `error` and `rc` set on failure.
bool CreateSchema(sqlite3* db, std::string* error, int* rc);
// Renames `path` (and its journal side files) to `path` + ".corrupt-YYYYMMDD-HHMMSS" (UTC),
// with "-2", "-3"... when that name is taken. Returns the new path, or empty with `error`.
std::string MoveAside(const std::string& path, std::string* error);

} // namespace engine::savefile
