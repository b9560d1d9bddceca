#pragma once
// KeyValueStore: the save file, a persistent map from string keys to integer, float or
// string entries. Each entry keeps its kind: reading a key with another kind's getter
// returns the default, as the editor engine's player prefs do.
//
// Write-through: every Set is its own committed transaction (WAL journal, synchronous
// NORMAL), so a value written survives the process being killed the next instant. The
// journal is never folded back into the database file behind the game's back: automatic
// checkpoints are off and the game calls Checkpoint() where a hitch cannot show (state
// changes), or starts the background checkpoint thread.
//
// A file that is not a database, is damaged or holds another schema is moved aside with a
// time-stamp suffix ("prefs.db.corrupt-20261222-231500"), an error naming it is logged and a
// fresh store starts. Nothing is ever deleted.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefKind { Int = 0, Float = 1, String = 2 };

struct PrefValue {
    std::variant<int, float, std::string> value;
    PrefKind kind() const { return PrefKind(value.index()); }
    bool operator==(const PrefValue&) const = default;
};

class Checkpointer;

class KeyValueStore {
public:
    // Path given to Open for a store that lives in memory only (unit tests).
    static constexpr const char* MEMORY = ":memory:";

    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens (or creates) the save file at `path`, recovering from a bad one as described
    // above. Returns false only when no file can be used at all (unwritable folder); the
    // store then still works, in memory, and the error names the file.
    bool Open(const std::string& path, std::string* error = nullptr);
    // Checkpoints and closes; the store is then empty and in memory until the next Open.
    void Close();
    bool isPersistent() const { return _db != nullptr && _path != MEMORY; }
    const std::string& path() const { return _path; }
    // Where the last unusable save file was moved to by Open (empty when none was).
    const std::string& movedAsidePath() const { return _movedAside; }

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Every key, sorted; every entry with its kind.
    std::vector<std::string> Keys() const;
    const std::map<std::string, PrefValue>& AllEntries() const { return _entries; }
    // Entries as a JSON object: integers, floats and strings by kind.
    nlohmann::json AllAsJson() const;

    // Writes are already committed; this also folds the journal into the database file.
    void Flush();
    // Folds the committed journal into the database file now, on this thread (passive: it
    // never waits for readers). Returns false on an error (logged).
    bool Checkpoint();
    // Folds the journal on a thread of its own every `intervalMs`, and when RequestCheckpoint
    // is called. No-op for an in-memory store.
    void StartCheckpointThread(int intervalMs = 1000);
    void StopCheckpointThread();
    // Asks the checkpoint thread to run soon; runs the checkpoint here when no thread runs.
    void RequestCheckpoint();
    // Checkpoints the thread has completed since it started (0 without a thread).
    int ThreadCheckpointCount() const;
    // Frames in the journal as of the last commit; it starts again from zero after a
    // complete checkpoint (inspection, benchmarks).
    int JournalFrames() const;

private:
    void Write(const std::string& key, const PrefValue& v);
    void Exec(const char* sql, const std::string& what);
    bool Load(std::string* error);
    void OpenMemory();
    void CloseDb();

    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _erase = nullptr;
    std::string _path = MEMORY;
    std::string _movedAside;
    std::map<std::string, PrefValue> _entries; // every entry, so reads never touch the disk
    mutable std::set<std::string> _kindWarned; // keys read with another kind, said once each
    std::unique_ptr<Checkpointer> _checkpointer;
    std::atomic<int> _journalFrames{0}; // set by the journal hook after every commit
};

} // namespace engine
