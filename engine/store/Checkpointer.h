#pragma once
// The background checkpoint thread: its own connection to the save file, folding the
// committed journal into the database every interval or when asked, so the game's thread
// only ever pays for appending a commit to the journal.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine {

class Checkpointer {
public:
    // `journalFrames` is the store's count of frames in the journal (set after each commit).
    Checkpointer(const std::string& path, const std::atomic<int>& journalFrames, int intervalMs);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    bool running() const { return _db != nullptr; }
    void Request();
    // Checkpoints run by this thread so far.
    int checkpointCount() const { return _count.load(); }

private:
    void Run();

    sqlite3* _db = nullptr;
    std::string _path;
    const std::atomic<int>& _journalFrames;
    int _intervalMs;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _requested = false;
    bool _stop = false;
    std::atomic<int> _count{0};
    std::thread _thread;
};

} // namespace engine
