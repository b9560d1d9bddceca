/*
 * Reads are answered from a map in memory; writes change the map first and then go through to
 * SQLite with two prepared statements. Open fills the map from the file, moving an unusable file
 * aside and trying once more. If that fails too, the handle and statements stay null and the same
 * methods work on the map alone. Commits land in SQLite's write-ahead journal, which is folded
 * into the database by the Checkpointer's thread if one runs, else on the calling thread. Close
 * must stop that thread before it folds the rest and releases the connection.
 */
#include "engine/store/KeyValueStore.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/store/Checkpointer.h"
#include "engine/store/SaveFile.h"

namespace engine {

namespace {

// Called by SQLite after each commit with the journal's size in frames. Installing it also
// replaces SQLite's automatic checkpoint, which would otherwise run inside a game frame.
int OnJournalCommit(void* ctx, sqlite3*, const char*, int frames) {
    // Atomic because the checkpoint thread reads the count while the game's thread commits.
    static_cast<std::atomic<int>*>(ctx)->store(frames);
    return SQLITE_OK;
}

const char* KindName(PrefKind k) {
    return k == PrefKind::Int ? "an integer" : k == PrefKind::Float ? "a float" : "a string";
}

// Another kind under the key reads as the default; that is said once per key, as the
// entry was written by something else than the code reading it (or damaged).
template <class T>
T ReadAs(const std::map<std::string, PrefValue>& entries, const std::string& key, const T& def,
         std::set<std::string>& warned) {
    auto it = entries.find(key);
    if (it == entries.end()) return def;
    // The kind must match exactly: an integer entry read as a float gives the default, not a
    // converted value.
    if (const T* v = std::get_if<T>(&it->second.value)) return *v;
    if (warned.insert(key).second)
        Debug::LogWarning("save entry '" + key + "' holds " + KindName(it->second.kind()) + ", not " +
                          KindName(PrefValue{def}.kind()) + "; the default is used");
    return def;
}

bool ReadRow(sqlite3_stmt* st, std::map<std::string, PrefValue>& out) {
    const unsigned char* key = sqlite3_column_text(st, 0);
    int kind = sqlite3_column_int(st, 1);
    // The type is taken before the value is fetched, as fetching can convert the column and make
    // the type meaningless.
    int type = sqlite3_column_type(st, 2);
    if (!key) return false;
    PrefValue v;
    // The stored kind and SQLite's own type must agree, except that a float may also arrive as an
    // integer. Any other pair returns false, and Load then treats the whole file as damaged.
    if (kind == int(PrefKind::Int) && type == SQLITE_INTEGER)
        v.value = int(sqlite3_column_int64(st, 2));
    else if (kind == int(PrefKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER))
        v.value = float(sqlite3_column_double(st, 2));
    else if (kind == int(PrefKind::String) && type == SQLITE_TEXT)
        v.value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                              size_t(sqlite3_column_bytes(st, 2)));
    else
        return false;
    out[reinterpret_cast<const char*>(key)] = std::move(v);
    return true;
}

} // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() {
    Close();
}

bool KeyValueStore::Open(const std::string& path, std::string* error) {
    Close();
    _movedAside.clear();
    // Succeeds with no database: _db stays null and nothing is written to disk.
    if (path == MEMORY) return true;
    std::string problem;
    // The first round may move a bad file aside; the second then finds the path free and creates a
    // new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // SQLite would accept a file of zero length as a new database, so a save that lost its
        // contents would go unnoticed.
        if (!savefile::IsEmptyFile(path)) {
            int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            if (rc != SQLITE_OK) {
                problem = "cannot open save file '" + path + "': " + sqlite3_errmsg(_db);
                break;
            }
            // Set before Load, whose messages name the path; CloseDb sets it back to MEMORY.
            _path = path;
            if (Load(&problem)) return true;
            // The wording of Load's errors steers this: a message that starts with "cannot" leaves
            // the file in place, any other gets it moved aside. Rewording one changes what happens
            // to the player's file.
            if (problem.rfind("cannot", 0) == 0) break; // the file is fine; the folder is not
        } else {
            problem = "save file '" + path + "' is an empty file";
        }
        // The connection has to let go of the file before it is renamed.
        CloseDb();
        std::string moveError;
        _movedAside = savefile::MoveAside(path, &moveError);
        if (_movedAside.empty()) {
            problem += "; " + moveError;
            break;
        }
        Debug::LogError(problem + "; moved aside to '" + _movedAside + "', starting a fresh store");
        // Still empty after the loop only if the second file was moved aside too, which is the
        // case the fallback message below describes.
        problem.clear();
    }
    if (problem.empty()) problem = "save file '" + path + "' is still unusable after moving it aside";
    Debug::LogError(problem + "; keeping values in memory only");
    if (error) *error = problem;
    // Drops the half-open connection, so that later writes find no statement and stay in memory.
    CloseDb();
    return false;
}

// Checks the open file, then switches it to write-through journaling and reads every entry.
// Sets `error` and returns false when the file must be moved aside (or cannot be used).
bool KeyValueStore::Load(std::string* error) {
    // Until the file is known to be ours, closing must not fold a journal into it.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Waits up to a second for a lock held by another connection, such as the checkpoint thread's,
    // before giving up.
    sqlite3_busy_timeout(_db, 1000);
    std::string detail;
    savefile::Verdict verdict = savefile::Inspect(_db, &detail);
    if (verdict != savefile::Verdict::Ours && verdict != savefile::Verdict::Fresh) {
        *error = "save file '" + _path + "' is " + savefile::VerdictText(verdict) + " (" + detail + ")";
        return false;
    }
    char* msg = nullptr;
    // With a write-ahead journal, NORMAL syncs at checkpoints rather than at each commit: a power
    // cut may lose the latest commits but does not corrupt the file.
    const char* setup =
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0;"
        // A journal that once grew (a burst of writes) is cut back to 1 MiB when it starts over.
        "PRAGMA journal_size_limit = 1048576;";
    if (sqlite3_exec(_db, setup, nullptr, nullptr, &msg) != SQLITE_OK) {
        *error = "cannot set up save file '" + _path + "': " + (msg ? msg : "");
        sqlite3_free(msg);
        return false;
    }
    if (verdict == savefile::Verdict::Fresh && !savefile::CreateSchema(_db, &detail)) {
        *error = "cannot create the store in save file '" + _path + "': " + detail;
        return false;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(_db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (!ReadRow(st, _entries)) {
                // Borrowed as a marker for a row that ReadRow refused, so the message below can
                // tell it from an error of SQLite's own.
                rc = SQLITE_MISMATCH;
                break;
            }
    }
    sqlite3_finalize(st);
    // Only a scan that ran to its end counts; a failed prepare lands here as well.
    if (rc != SQLITE_DONE) {
        *error = "save file '" + _path + "' is damaged (" +
                 (rc == SQLITE_MISMATCH ? std::string("an entry of unknown kind") : sqlite3_errmsg(_db)) +
                 ")";
        // Rows read before the failure must not mix with those of the next attempt.
        _entries.clear();
        return false;
    }
    sqlite3_prepare_v2(_db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)", -1, &_upsert,
                       nullptr);
    sqlite3_prepare_v2(_db, "DELETE FROM prefs WHERE key = ?", -1, &_erase, nullptr);
    sqlite3_wal_hook(_db, OnJournalCommit, &_journalFrames);
    // The file is known to be good now, so closing may fold the journal again.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return true;
}

void KeyValueStore::Close() {
    // The thread holds a reference to _journalFrames and its own connection to the file, so it
    // ends first.
    StopCheckpointThread();
    if (_db) Checkpoint();
    CloseDb();
}

void KeyValueStore::CloseDb() {
    // sqlite3_close refuses while statements are open. Finalizing or closing null does nothing, so
    // this can run repeatedly and in memory mode.
    sqlite3_finalize(_upsert);
    sqlite3_finalize(_erase);
    _upsert = _erase = nullptr;
    sqlite3_close(_db);
    _db = nullptr;
    _path = MEMORY;
    _entries.clear();
    // A key of the wrong kind is reported afresh after the next Open.
    _kindWarned.clear();
    _journalFrames = 0;
}

int KeyValueStore::GetInt(const std::string& key, int def) const {
    return ReadAs(_entries, key, def, _kindWarned);
}
float KeyValueStore::GetFloat(const std::string& key, float def) const {
    return ReadAs(_entries, key, def, _kindWarned);
}
std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
    return ReadAs(_entries, key, def, _kindWarned);
}

void KeyValueStore::SetInt(const std::string& key, int value) {
    Write(key, PrefValue{value});
}
void KeyValueStore::SetFloat(const std::string& key, float value) {
    Write(key, PrefValue{value});
}
void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    Write(key, PrefValue{value});
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return _entries.count(key) != 0;
}

void KeyValueStore::Write(const std::string& key, const PrefValue& v) {
    auto it = _entries.find(key);
    if (it != _entries.end() && it->second == v) return; // unchanged: no disk write
    // Memory is updated before the disk, so readers see the new value even if the write below
    // fails.
    _entries[key] = v;
    // Null when the store lives in memory only.
    if (!_upsert) return;
    sqlite3_bind_text(_upsert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    // The kind is saved beside the value so that ReadRow can restore the same type.
    sqlite3_bind_int(_upsert, 2, int(v.kind()));
    if (auto* i = std::get_if<int>(&v.value))
        sqlite3_bind_int(_upsert, 3, *i);
    else if (auto* f = std::get_if<float>(&v.value))
        sqlite3_bind_double(_upsert, 3, double(*f));
    else {
        const std::string& s = std::get<std::string>(v.value);
        sqlite3_bind_text(_upsert, 3, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(_upsert) != SQLITE_DONE)
        Debug::LogError("cannot write '" + key + "' to save file '" + _path + "': " + sqlite3_errmsg(_db));
    // A statement must be reset before it can be bound again; clearing the bindings also frees
    // SQLite's copies of the strings.
    sqlite3_reset(_upsert);
    sqlite3_clear_bindings(_upsert);
}

void KeyValueStore::DeleteKey(const std::string& key) {
    // The map mirrors the table, so a key missing here needs no delete on disk.
    if (_entries.erase(key) == 0 || !_erase) return;
    sqlite3_bind_text(_erase, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(_erase) != SQLITE_DONE)
        Debug::LogError("cannot delete '" + key + "' from save file '" + _path + "': " + sqlite3_errmsg(_db));
    sqlite3_reset(_erase);
}

void KeyValueStore::DeleteAll() {
    _entries.clear();
    if (_db) Exec("DELETE FROM prefs", "delete every entry");
}

void KeyValueStore::Exec(const char* sql, const std::string& what) {
    char* msg = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &msg) != SQLITE_OK)
        Debug::LogError("cannot " + what + " in save file '" + _path + "': " + (msg ? msg : ""));
    // The message is allocated by SQLite and must be freed by it; null is fine.
    sqlite3_free(msg);
}

std::vector<std::string> KeyValueStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_entries.size());
    // The map is ordered, so the keys come out sorted.
    for (auto& [k, v] : _entries)
        keys.push_back(k);
    return keys;
}

nlohmann::json KeyValueStore::AllAsJson() const {
    // Starting from an object makes an empty store give {} rather than null.
    nlohmann::json out = nlohmann::json::object();
    // Captured by name: clang 14 cannot capture a structured binding.
    for (auto& [k, v] : _entries)
        std::visit([&out, &k = k](const auto& x) { out[k] = x; }, v.value);
    return out;
}

void KeyValueStore::Flush() {
    Checkpoint();
}

bool KeyValueStore::Checkpoint() {
    // Without a file there is nothing to fold, which counts as success.
    if (!_db) return true;
    // Passive mode folds what it can without waiting for other connections.
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy returns false without logging: the commits stay in the journal for a later checkpoint.
    if (rc == SQLITE_OK || rc == SQLITE_BUSY) return rc == SQLITE_OK;
    Debug::LogError("cannot checkpoint save file '" + _path + "': " + sqlite3_errmsg(_db));
    return false;
}

// Does nothing for a store in memory or when a thread already runs.
void KeyValueStore::StartCheckpointThread(int intervalMs) {
    // Without threads the journal is folded by Checkpoint and RequestCheckpoint, on this thread.
    if (!isPersistent() || _checkpointer || !HasThreads()) return;
    _checkpointer = std::make_unique<Checkpointer>(_path, _journalFrames, intervalMs);
    // A thread that could not open the file is dropped, so RequestCheckpoint goes back to folding
    // on the calling thread.
    if (!_checkpointer->running()) _checkpointer.reset();
}

void KeyValueStore::StopCheckpointThread() {
    // Destroying the Checkpointer joins its thread, so this blocks until a checkpoint in progress
    // is done.
    _checkpointer.reset();
}

// With a thread this only wakes it and returns; without one the caller waits for the disk.
void KeyValueStore::RequestCheckpoint() {
    if (_checkpointer)
        _checkpointer->Request();
    else
        Checkpoint();
}

int KeyValueStore::ThreadCheckpointCount() const {
    // Counts the current thread only: stopping it brings the number back to 0.
    return _checkpointer ? _checkpointer->checkpointCount() : 0;
}

int KeyValueStore::JournalFrames() const {
    return _journalFrames.load();
}

} // namespace engine
