#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/store/Checkpointer.h"
#include "engine/store/SaveFile.h"
#include "engine/store/SaveRows.h"

namespace engine {

namespace {

constexpr int BUSY_WAIT_MS = 1000;   // another copy holds the write lock for a commit only
constexpr int SETUP_RETRY_MS = 10;   // the pause before asking a busy new file for its journal again
constexpr int BUSY_WAIT_OFF_MS = 50; // while saving is off: a retry must not hitch a frame

// Called by SQLite after each commit with the journal's size in frames. Installing it also
// replaces SQLite's automatic checkpoint, which would otherwise run inside a game frame.
int OnJournalCommit(void* ctx, sqlite3*, const char*, int frames) {
    // Atomic because the checkpoint thread reads the count while the game's thread commits.
    static_cast<std::atomic<int>*>(ctx)->store(frames);
    return SQLITE_OK;
}

// Another kind under the key reads as the default; that is said once per key, as the
// entry was written by something else than the code reading it (or damaged). Text that
// holds a whole number reads as that number.
template <class T>
T ReadAs(const std::map<std::string, PrefValue>& entries, const std::string& key, const T& def,
         std::set<std::string>& warned) {
    auto it = entries.find(key);
    if (it == entries.end()) return def;
    if (const T* v = std::get_if<T>(&it->second.value)) return *v;
    if constexpr (std::is_same_v<T, int>)
        if (auto n = AsInt(it->second)) return *n;
    if (warned.insert(key).second)
        Debug::LogWarning("save entry '" + key + "' holds " + KindName(it->second.kind()) + ", not " +
                          KindName(PrefValue{def}.kind()) + "; the default is used");
    return def;
}

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string UriOf(const std::string& path, const char* params) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 15];
            uri += hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return uri + "?" + params;
}

// SQLite's count of commits made by other connections to the file; -1 when it cannot say.
int64_t DataVersion(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int64_t version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return version;
}

bool Exec(sqlite3* db, const char* sql, int* rc = nullptr) {
    int r = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc) *rc = sqlite3_errcode(db);
    return r == SQLITE_OK;
}

// Reads every row of the file at `path` without writing anything beside it: through the
// journal when it can, else the file alone (a read-only folder, a lock held by another program).
bool ReadWithoutWriting(const std::string& path, saverows::Rows* rows, std::string* error) {
    for (const char* params : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        int rc = 0;
        if (sqlite3_open_v2(UriOf(path, params).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, BUSY_WAIT_OFF_MS);
            saverows::Rows got;
            if (saverows::ReadAll(db, &got, error, &rc)) {
                sqlite3_close(db);
                *rows = std::move(got);
                return true;
            }
        } else if (error) {
            *error = sqlite3_errmsg(db);
        }
        sqlite3_close(db);
    }
    return false;
}

} // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() {
    Close();
}

int64_t KeyValueStore::Now() const {
    return _clock ? _clock() : SteadyMs();
}

MergeRule KeyValueStore::RuleOf(const std::string& key) const {
    return _rules ? _rules(key) : MergeRule::Later;
}

bool KeyValueStore::Open(const std::string& path, std::string* error) {
    Close();
    _movedAside.clear();
    _path = path;
    if (path == MEMORY) return true;
    bool ok = Connect();
    if (!ok && error) *error = _detail;
    return ok;
}

// Opens the file for writing and reads it; on failure the store is left reading what it can,
// with the reason in its status and the next attempt scheduled.
bool KeyValueStore::Connect() {
    std::string problem;
    int rc = 0;
    Connected c = TryConnect(&problem, &rc);
    if (c == Connected::Damaged) {
        std::string moveError;
        _movedAside = savefile::MoveAside(_path, &moveError);
        if (_movedAside.empty()) {
            problem += "; " + moveError;
            rc = SQLITE_CANTOPEN;
        } else {
            Debug::LogError(problem + "; moved aside to '" + _movedAside + "', starting a fresh store");
            c = TryConnect(&problem, &rc);
        }
    }
    if (c == Connected::Yes) {
        if (_checkpointIntervalMs > 0) StartCheckpointThread(_checkpointIntervalMs);
        if (!_pending.empty() || _deleteAllPending)
            FlushPending();
        else
            WriteSucceeded();
        return true;
    }
    if (!_everRead) ReadOnlyFallback();
    _problem = _readOnly ? SaveProblem::NewerVersion : saverows::Diagnose(rc, _path);
    _detail = problem;
    if (_readOnly)
        SayOnce(problem + "; it is read and never written: progress made now is not saved", true);
    else
        SayOnce(problem + "; the file is left as it is, saving is off and is tried again", true);
    ScheduleRetry();
    return false;
}

KeyValueStore::Connected KeyValueStore::TryConnect(std::string* problem, int* rc) {
    CloseDb();
    int r = sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (r != SQLITE_OK) {
        *problem = "cannot open save file '" + _path + "': " + sqlite3_errmsg(_db);
        *rc = r;
        CloseDb();
        return Connected::No;
    }
    // Until the file is known to be ours, closing must not fold a journal into it.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(_db, BUSY_WAIT_MS);
    std::string detail;
    savefile::Verdict verdict = savefile::Inspect(_db, &detail, rc);
    if (savefile::IsDamage(verdict)) {
        *problem = "save file '" + _path + "' is " + savefile::VerdictText(verdict) + " (" + detail + ")";
        CloseDb();
        return Connected::Damaged;
    }
    if (verdict == savefile::Verdict::Newer || verdict == savefile::Verdict::Unreadable) {
        _readOnly = verdict == savefile::Verdict::Newer;
        *problem = "save file '" + _path + "' is " + savefile::VerdictText(verdict) + " (" + detail + ")";
        CloseDb();
        return Connected::No;
    }
    saverows::Rows rows;
    if (!Setup(int(verdict), problem, rc) || !saverows::ReadAll(_db, &rows, &detail, rc)) {
        if (problem->empty()) *problem = "cannot read save file '" + _path + "': " + detail;
        bool damaged = (*rc & 0xff) == SQLITE_CORRUPT || (*rc & 0xff) == SQLITE_NOTADB;
        CloseDb();
        return damaged ? Connected::Damaged : Connected::No;
    }
    sqlite3_wal_hook(_db, OnJournalCommit, &_journalFrames);
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    Adopt(rows, true);
    _everRead = true;
    _dataVersion = DataVersion(_db);
    return Connected::Yes;
}

// Switches the file to write-through journaling and gives it our table when it has none.
bool KeyValueStore::Setup(int verdict, std::string* problem, int* rc) {
    const char* setup =
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0;"
        // A journal that once grew (a burst of writes) is cut back to 1 MiB when it starts over.
        "PRAGMA journal_size_limit = 1048576;";
    std::string detail;
    // Two copies starting on one new file both ask for the journal's mode at once, and SQLite
    // answers one of them "busy" at once instead of waiting (both waiting could deadlock):
    // that one asks again shortly, as the busy wait would.
    for (int waited = 0; !Exec(_db, setup, rc); waited += SETUP_RETRY_MS) {
        if ((*rc & 0xff) != SQLITE_BUSY || waited >= BUSY_WAIT_MS) {
            *problem = "cannot set up save file '" + _path + "': " + sqlite3_errmsg(_db);
            return false;
        }
        sqlite3_sleep(SETUP_RETRY_MS);
    }
    if (verdict == int(savefile::Verdict::Fresh) && !savefile::CreateSchema(_db, &detail, rc)) {
        *problem = "cannot create the store in save file '" + _path + "': " + detail;
        return false;
    }
    if (!saverows::EnsureGenerationColumn(_db, &detail)) {
        *rc = sqlite3_errcode(_db);
        *problem = "cannot add generations to save file '" + _path + "': " + detail;
        return false;
    }
    return true;
}

void KeyValueStore::ReadOnlyFallback() {
    saverows::Rows rows;
    std::string error;
    if (!savefile::IsEmptyFile(_path) && ReadWithoutWriting(_path, &rows, &error)) {
        Adopt(rows, false);
        _everRead = true;
    }
}

// The file's rows become the store's entries, except where a write of this copy waits.
void KeyValueStore::Adopt(const saverows::Rows& rows, bool setAside) {
    for (const std::string& note : rows.notes)
        SayOnce(note, false);
    for (const saverows::BadRow& bad : rows.bad) {
        bool moved = setAside && _db && saverows::SetAside(_db, bad.key, bad.reason);
        SayOnce("save entry '" + bad.key + "' in '" + _path + "' is " + bad.reason + "; its default is used" +
                    (moved ? " and the entry is kept in the table prefs_aside" : ""),
                false);
    }
    for (auto it = _entries.begin(); it != _entries.end();)
        it = rows.good.count(it->first) || _pending.count(it->first) ? std::next(it) : _entries.erase(it);
    for (auto& [key, row] : rows.good) {
        _gens[key] = row.gen;
        if (!_pending.count(key)) _entries[key] = row.value;
    }
}

void KeyValueStore::Close() {
    StopCheckpointThread();
    _checkpointIntervalMs = 0;
    if (_db) {
        FlushPending();
        Checkpoint();
    }
    if (!_pending.empty()) {
        std::string why = _blocked != SaveProblem::None
                              ? "saving was off: " + std::string(SaveProblemCode(_blocked))
                              : _detail;
        Debug::LogError(std::to_string(_pending.size()) + " values could not be written to save file '" +
                        _path + "' (" + why + ")");
    }
    CloseDb();
    _path = MEMORY;
    _entries.clear();
    _gens.clear();
    _pending.clear();
    _deleteAllPending = false;
    _kindWarned.clear();
    _problem = SaveProblem::None;
    _detail.clear();
    _readOnly = _everRead = false;
    _retryMs = 0;
    _retryAt = _pollAt = 0;
    _lastSaid.clear();
}

void KeyValueStore::CloseDb() {
    sqlite3_close(_db);
    _db = nullptr;
    _journalFrames = 0;
    _dataVersion = -1;
}

void KeyValueStore::SayOnce(const std::string& message, bool error) {
    if (message == _lastSaid) return;
    _lastSaid = message;
    if (error)
        Debug::LogError(message);
    else
        Debug::LogWarning(message);
}

void KeyValueStore::ScheduleRetry() {
    _retryMs = _retryMs ? std::min(_retryMs * 2, LAST_RETRY_MS) : FIRST_RETRY_MS;
    _retryAt = Now() + _retryMs;
}

SaveStatus KeyValueStore::status() const {
    SaveStatus s;
    s.problem = _blocked != SaveProblem::None ? _blocked : _problem;
    s.saving = s.problem == SaveProblem::None;
    s.detail = _detail;
    s.pending = int(_pending.size());
    s.readOnly = _readOnly;
    s.retryMs = _retryMs;
    return s;
}

// Writes

void KeyValueStore::Write(const std::string& key, const std::optional<PrefValue>& v) {
    auto it = _entries.find(key);
    bool waiting = _pending.count(key) != 0;
    if (!waiting && (v ? it != _entries.end() && it->second == *v : it == _entries.end())) return;
    if (v)
        _entries[key] = *v;
    else
        _entries.erase(key);
    if (!isPersistent()) return;
    auto [p, fresh] = _pending.try_emplace(key);
    if (fresh) {
        auto g = _gens.find(key);
        p->second.baseGen = g == _gens.end() ? 0 : g->second;
    }
    p->second.value = v;
    if (_db && Now() >= _retryAt) FlushPending();
}

// Every waiting write, merged with the stored row by its key's rule, in one transaction under
// the write lock; the merged values become the entries. Nothing changes when it fails.
bool KeyValueStore::FlushPending() {
    if (!_db || _readOnly || _blocked != SaveProblem::None) return false;
    if (_pending.empty() && !_deleteAllPending) return true;
    int rc = 0;
    if (!Exec(_db, "BEGIN IMMEDIATE", &rc)) {
        WriteFailed(rc, "cannot start a write");
        return false;
    }
    struct Done {
        std::string key;
        std::optional<PrefValue> value;
        int64_t gen = 0;
    };
    std::vector<Done> done;
    bool ok = !_deleteAllPending || Exec(_db, "DELETE FROM prefs");
    for (auto it = _pending.begin(); ok && it != _pending.end(); ++it) {
        const std::string& key = it->first;
        const Pending& p = it->second;
        std::optional<StoredRow> stored;
        std::string bad;
        if (!(ok = saverows::ReadOne(_db, key, &stored, &bad))) break;
        if (!p.value) {
            ok = saverows::Erase(_db, key);
            done.push_back({key, std::nullopt, 0});
            continue;
        }
        MergeResult r = Merge(RuleOf(key), {stored, *p.value, p.baseGen, false});
        if (r.storedBad) bad = "not readable as " + std::string(KindName(p.value->kind()));
        if (!bad.empty()) {
            ok = saverows::SetAside(_db, key, bad);
            SayOnce("save entry '" + key + "' is " + bad +
                        "; it is kept in the table prefs_aside and replaced",
                    false);
        }
        if (r.keepStored) {
            done.push_back({key, stored->value, stored->gen});
            continue;
        }
        int64_t gen = (stored ? stored->gen : 0) + 1;
        ok = ok && saverows::Upsert(_db, key, r.value, gen);
        done.push_back({key, r.value, gen});
    }
    if (!ok || !Exec(_db, "COMMIT", &rc)) {
        rc = sqlite3_errcode(_db);
        std::string message = sqlite3_errmsg(_db);
        Exec(_db, "ROLLBACK");
        WriteFailed(rc, "cannot write (" + message + ")");
        return false;
    }
    for (Done& d : done) {
        if (d.value) {
            _entries[d.key] = std::move(*d.value);
            _gens[d.key] = d.gen;
        } else {
            _entries.erase(d.key);
            _gens.erase(d.key);
        }
    }
    _pending.clear();
    _deleteAllPending = false;
    WriteSucceeded();
    return true;
}

void KeyValueStore::WriteFailed(int rc, const std::string& what) {
    _problem = saverows::Diagnose(rc, _path);
    _detail = "save file '" + _path + "': " + what;
    SayOnce(_detail + "; " + std::to_string(_pending.size()) +
                " values are kept in memory and written when the save can be written again",
            true);
    ScheduleRetry();
    if (_problem == SaveProblem::Locked || _problem == SaveProblem::Full) {
        sqlite3_busy_timeout(_db, BUSY_WAIT_OFF_MS);
    } else {
        // The folder may be remounted or the file replaced: the next attempt opens it afresh.
        StopCheckpointThread();
        CloseDb();
    }
}

void KeyValueStore::WriteSucceeded() {
    if (_problem != SaveProblem::None) {
        Debug::Log("save file '" + _path + "' is written again");
        sqlite3_busy_timeout(_db, BUSY_WAIT_MS);
        _lastSaid.clear();
    }
    _problem = SaveProblem::None;
    _detail.clear();
    _retryMs = 0;
    _retryAt = 0;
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
void KeyValueStore::DeleteKey(const std::string& key) {
    Write(key, std::nullopt);
}

void KeyValueStore::DeleteAll() {
    _entries.clear();
    _gens.clear();
    _pending.clear();
    if (!isPersistent()) return;
    _deleteAllPending = true;
    if (_db && Now() >= _retryAt) FlushPending();
}

void KeyValueStore::SetAside(const std::string& key, const std::string& reason) {
    if (!_entries.erase(key) || _pending.count(key)) return;
    bool moved = _db && !_readOnly && _blocked == SaveProblem::None && saverows::SetAside(_db, key, reason);
    SayOnce("save entry '" + key + "' " + reason + "; its default is used" +
                (moved ? " and the entry is kept in the table prefs_aside" : ""),
            false);
    if (moved) _gens.erase(key);
}

// Other copies

void KeyValueStore::Tick() {
    if (!isPersistent() || _readOnly || _blocked != SaveProblem::None) return;
    int64_t now = Now();
    if (!_db) {
        if (now >= _retryAt) Connect();
        return;
    }
    if ((!_pending.empty() || _deleteAllPending) && now >= _retryAt) FlushPending();
    if (_db && now >= _pollAt) {
        _pollAt = now + POLL_MS;
        PollOtherCopies();
    }
}

// SQLite's data version moves when another connection commits: then the entries are read again.
void KeyValueStore::PollOtherCopies() {
    const int64_t version = DataVersion(_db);
    if (version < 0 || version == _dataVersion) return;
    saverows::Rows rows;
    std::string error;
    int rc = 0;
    if (!saverows::ReadAll(_db, &rows, &error, &rc)) return; // read again at the next poll
    _dataVersion = version;
    Adopt(rows, false);
}

void KeyValueStore::Block(SaveProblem reason, const std::string& detail) {
    _blocked = reason;
    SayOnce("saving is off: " + std::string(SaveProblemCode(reason)) +
                (detail.empty() ? "" : " (" + detail + ")"),
            true);
}

void KeyValueStore::Unblock() {
    if (_blocked == SaveProblem::None) return;
    _blocked = SaveProblem::None;
    _retryAt = 0;
    if (!isPersistent()) return;
    if (!_db)
        Connect();
    else
        FlushPending();
}

void KeyValueStore::Reload() {
    if (!isPersistent()) return;
    StopCheckpointThread();
    CloseDb();
    _readOnly = false;
    _retryAt = 0;
    Connect();
}

bool KeyValueStore::MergeFrom(const std::string& otherPath, std::string* error) {
    saverows::Rows rows;
    std::string why;
    if (!ReadWithoutWriting(otherPath, &rows, &why)) {
        if (error) *error = "cannot read '" + otherPath + "': " + why;
        Debug::LogWarning("cannot merge the save '" + otherPath + "': " + why);
        return false;
    }
    if (!MergeRowsIntoFile(rows)) MergeRowsInMemory(rows);
    return true;
}

bool KeyValueStore::MergeRowsIntoFile(const saverows::Rows& rows) {
    if (!_db || _readOnly || _blocked != SaveProblem::None) return false;
    int rc = 0;
    if (!Exec(_db, "BEGIN IMMEDIATE", &rc)) {
        WriteFailed(rc, "cannot start a merge");
        return false;
    }
    bool ok = true;
    for (auto it = rows.good.begin(); ok && it != rows.good.end(); ++it) {
        std::optional<StoredRow> stored;
        std::string bad;
        if (!(ok = saverows::ReadOne(_db, it->first, &stored, &bad))) break;
        MergeResult r = Merge(RuleOf(it->first), {stored, it->second.value, it->second.gen, true});
        if (!bad.empty() || r.storedBad)
            ok = saverows::SetAside(_db, it->first, bad.empty() ? "replaced" : bad);
        if (r.keepStored) continue;
        int64_t gen = std::max((stored ? stored->gen : 0) + 1, it->second.gen);
        ok = ok && saverows::Upsert(_db, it->first, r.value, gen);
    }
    if (!ok || !Exec(_db, "COMMIT", &rc)) {
        rc = sqlite3_errcode(_db);
        Exec(_db, "ROLLBACK");
        WriteFailed(rc, "cannot merge another copy's save");
        return false;
    }
    saverows::Rows mine;
    std::string error;
    if (saverows::ReadAll(_db, &mine, &error, &rc)) Adopt(mine, false);
    FlushPending();
    return true;
}

void KeyValueStore::MergeRowsInMemory(const saverows::Rows& rows) {
    for (auto& [key, row] : rows.good) {
        if (_pending.count(key)) continue; // merged with the file when it is written
        std::optional<StoredRow> mine;
        if (auto e = _entries.find(key); e != _entries.end()) mine = StoredRow{e->second, _gens[key]};
        MergeResult r = Merge(RuleOf(key), {mine, row.value, row.gen, true});
        if (r.keepStored) continue;
        _entries[key] = r.value;
        _gens[key] = std::max(row.gen, _gens[key]);
    }
}

// Reads

int KeyValueStore::GetInt(const std::string& key, int def) const {
    return ReadAs(_entries, key, def, _kindWarned);
}
float KeyValueStore::GetFloat(const std::string& key, float def) const {
    return ReadAs(_entries, key, def, _kindWarned);
}
std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
    return ReadAs(_entries, key, def, _kindWarned);
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return _entries.count(key) != 0;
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

// Journal

void KeyValueStore::Flush() {
    FlushPending();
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

void KeyValueStore::StartCheckpointThread(int intervalMs) {
    _checkpointIntervalMs = intervalMs;
    // Without threads the journal is folded by Checkpoint and RequestCheckpoint, on this thread.
    if (!_db || _checkpointer || !HasThreads()) return;
    _checkpointer = std::make_unique<Checkpointer>(_path, _journalFrames, intervalMs);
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
