#pragma once
// KeyValueStore: the save file, a persistent map from string keys to integer, float or
// string entries. Each entry keeps its kind: reading a key with another kind's getter
// returns the default, as the editor engine's player prefs do (text holding a number reads
// as that number).
//
// Write-through and merged: every Set is kept in memory at once and written in its own
// transaction under SQLite's write lock (WAL journal, synchronous NORMAL), so a value written
// survives the process being killed the next instant, and only one copy of the game writes
// at a time. A write is merged with the stored row by the key's rule (SaveMerge.h), so a copy
// that was started earlier, or left idle, never takes progress back; the merged value is what
// the store then holds. Other copies' writes are picked up as they land (Tick).
//
// The journal is never folded back into the database file behind the game's back: automatic
// checkpoints are off and the game calls Checkpoint() where a hitch cannot show, or starts
// the background checkpoint thread.
//
// A file whose content is wrong (not a database, damaged pages, another program's schema) is
// moved aside with a time-stamp suffix ("prefs.db.corrupt-20261222-231500"), an error naming
// it is logged and a fresh store starts. A file that cannot be opened or written now (full
// device, locked, read-only, I/O error) is left where it is: its entries are read when they
// can be, writes wait in memory, and Tick tries again with a growing pause until it works.
// A row that does not read is set aside alone (table prefs_aside) and its default is used.
// Nothing is ever deleted.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/store/PrefValue.h"
#include "engine/store/SaveMerge.h"
#include "engine/store/SaveStatus.h"

struct sqlite3;

namespace engine {

class Checkpointer;
namespace saverows {
struct Rows;
}

class KeyValueStore {
public:
    // Path given to Open for a store that lives in memory only (unit tests).
    static constexpr const char* MEMORY = ":memory:";
    // Pauses between two attempts at a save that cannot be written.
    static constexpr int FIRST_RETRY_MS = 250;
    static constexpr int LAST_RETRY_MS = 8000;
    // How often other copies' writes are looked for.
    static constexpr int POLL_MS = 100;

    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens (or creates) the save file at `path` as described above. Returns false when the
    // file cannot be written now (status() says why); the store then still works, in memory,
    // and writes it once it can.
    bool Open(const std::string& path, std::string* error = nullptr);
    // Writes what it can, checkpoints and closes; the store is then empty and in memory.
    void Close();
    bool isPersistent() const { return _path != MEMORY; }
    bool isWritable() const { return _db != nullptr; }
    const std::string& path() const { return _path; }
    // Where the last unusable save file was moved to by Open (empty when none was).
    const std::string& movedAsidePath() const { return _movedAside; }

    // The merge rule of each key (Later for every key without it).
    void SetMergeRules(MergeRules rules) { _rules = std::move(rules); }
    SaveStatus status() const;
    // Retries what is waiting (an unopened save, unwritten values) once its pause is over,
    // and reads what other copies wrote. Called once a frame; cheap when there is nothing to do.
    void Tick();
    // Saving off for a reason the store cannot see (the page's storage); writes wait.
    void Block(SaveProblem reason, const std::string& detail = "");
    void Unblock();
    // Merges every row of another copy's save file (read only) into this one by the rules;
    // false when it cannot be read (nothing changes then).
    bool MergeFrom(const std::string& otherPath, std::string* error = nullptr);
    // Opens the save file again (it was replaced underneath) and reads it; waiting writes stay.
    void Reload();

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // An entry its reader found damaged: moved to the table prefs_aside in the file (kept for
    // inspection), and gone from the entries so its default is read.
    void SetAside(const std::string& key, const std::string& reason);

    // Every key, sorted; every entry with its kind.
    std::vector<std::string> Keys() const;
    const std::map<std::string, PrefValue>& AllEntries() const { return _entries; }
    // Entries as a JSON object: integers, floats and strings by kind.
    nlohmann::json AllAsJson() const;

    // Writes what waits, then folds the journal into the database file.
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

    // The clock of retries and polls, in milliseconds (tests replace it).
    void SetClock(std::function<int64_t()> nowMs) { _clock = std::move(nowMs); }

private:
    struct Pending {
        std::optional<PrefValue> value; // none: the key is deleted
        int64_t baseGen = 0;            // the generation of the row this write was based on
    };
    enum class Connected { Yes, Damaged, No };

    void Write(const std::string& key, const std::optional<PrefValue>& v);
    bool Connect();
    Connected TryConnect(std::string* problem, int* rc);
    void ReadOnlyFallback();
    bool Setup(int verdict, std::string* problem, int* rc);
    void Adopt(const saverows::Rows& rows, bool setAside);
    bool MergeRowsIntoFile(const saverows::Rows& rows);
    void MergeRowsInMemory(const saverows::Rows& rows);
    void ScheduleRetry();
    void SayOnce(const std::string& message, bool error);
    bool FlushPending();
    void WriteFailed(int rc, const std::string& what);
    void WriteSucceeded();
    void PollOtherCopies();
    MergeRule RuleOf(const std::string& key) const;
    int64_t Now() const;
    void CloseDb();

    sqlite3* _db = nullptr; // open for writing; null while the save cannot be written
    std::string _path = MEMORY;
    std::string _movedAside;
    std::map<std::string, PrefValue> _entries; // every entry, so reads never touch the disk
    std::map<std::string, int64_t> _gens;      // the stored generation of each entry
    std::map<std::string, Pending> _pending;   // writes not yet in the file
    bool _deleteAllPending = false;
    mutable std::set<std::string> _kindWarned; // keys read with another kind, said once each
    MergeRules _rules;
    SaveProblem _problem = SaveProblem::None;
    SaveProblem _blocked = SaveProblem::None;
    std::string _detail;
    bool _readOnly = false; // a newer version's save: never written
    bool _everRead = false; // the file's entries were read once since Open
    std::string _lastSaid;  // the last problem logged, so retries do not repeat it
    int _retryMs = 0;
    int64_t _retryAt = 0;
    int64_t _pollAt = 0;
    int64_t _dataVersion = -1;
    std::function<int64_t()> _clock;
    std::unique_ptr<Checkpointer> _checkpointer;
    int _checkpointIntervalMs = 0;      // the thread is wanted (it starts once the file is writable)
    std::atomic<int> _journalFrames{0}; // set by the journal hook after every commit
};

} // namespace engine
