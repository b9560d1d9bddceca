#include "engine/store/Checkpointer.h"

#include <chrono>

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace engine {

Checkpointer::Checkpointer(const std::string& path, const std::atomic<int>& journalFrames, int intervalMs)
    : _path(path), _journalFrames(journalFrames), _intervalMs(intervalMs < 1 ? 1 : intervalMs) {
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        Debug::LogError("save file '" + path + "': no checkpoint thread: " + sqlite3_errmsg(_db));
        sqlite3_close(_db);
        _db = nullptr;
        return;
    }
    // The game's connection owns the final checkpoint; this one must never fold on close.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(_db, 100);
    // A connection only learns the file is journaled once it has read it.
    sqlite3_exec(_db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    _thread = std::thread([this] { Run(); });
}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
    sqlite3_close(_db);
}

void Checkpointer::Request() {
    {
        std::lock_guard lock(_mutex);
        _requested = true;
    }
    _wake.notify_all();
}

void Checkpointer::Run() {
    int foldedAt = -1; // journal size at our last checkpoint: nothing new to fold while equal
    std::unique_lock lock(_mutex);
    while (!_stop) {
        _wake.wait_for(lock, std::chrono::milliseconds(_intervalMs), [this] { return _stop || _requested; });
        if (_stop) break;
        _requested = false;
        int frames = _journalFrames.load();
        if (frames == 0 || frames == foldedAt) continue;
        lock.unlock();
        int logFrames = 0, folded = 0;
        int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &folded);
        if (rc == SQLITE_OK && logFrames >= 0) {
            foldedAt = frames;
            ++_count;
        }
        lock.lock();
    }
}

} // namespace engine
