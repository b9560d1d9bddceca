#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void RandomBytes(const std::string& path) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 rng(7);
    std::string bytes(4096, '\0');
    for (char& c : bytes)
        c = char(rng());
    WriteAll(path, bytes);
}

// A real save with enough entries to span many pages.
void FilledSave(const std::string& path) {
    // The store closes on return, which folds the journal, so the roughly 80,000 bytes of text are
    // in the main file when a caller cuts it.
    KeyValueStore s;
    ASSERT_TRUE(s.Open(path));
    for (int i = 0; i < 400; ++i)
        s.SetString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
}

void TruncatedSave(const std::string& path) {
    FilledSave(path);
    fs::resize_file(path, fs::file_size(path) / 2);
}

void RawSql(const std::string& path, const char* sql) {
    // sqlite3_open creates the file if there is none, so this also builds a database from scratch.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void ValidThenRawSql(const std::string& path, const char* sql) {
    {
        KeyValueStore s;
        ASSERT_TRUE(s.Open(path));
        s.SetInt("LEVEL1", 9);
        s.SetInt("BOSSLEVEL1", 3);
    }
    RawSql(path, sql);
}

struct BadSave {
    const char* name;
    std::function<void(const std::string&)> make;
};

const BadSave BAD_SAVES[] = {
    {"RandomBytes", RandomBytes},
    {"TextFile", [](const std::string& p) { WriteAll(p, "LEVEL1=4\n"); }},
    {"Truncated", TruncatedSave},
    {"CutInsideThePage",
     [](const std::string& p) {
         FilledSave(p);
         fs::resize_file(p, fs::file_size(p) - 100); // every page passes its check; one entry is cut
     }},
    {"OtherSchema", [](const std::string& p) { RawSql(p, "CREATE TABLE scores (who TEXT, points INT)"); }},
};

// The store's errors are expected here: captured, not printed.
struct QuietLog {
    QuietLog() {
        Debug::SetPrinting(false);
        Debug::ClearCapture();
    }
    ~QuietLog() { Debug::SetPrinting(true); }
};

class BadSaveFile : public ::testing::TestWithParam<BadSave> {
protected:
    QuietLog quiet;
    TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Store, BadSaveFile, ::testing::ValuesIn(BAD_SAVES),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_P(BadSaveFile, IsMovedAsideIntactAndAFreshStoreStarts) {
    std::string path = dir.File("prefs.db");
    GetParam().make(path);
    // An ASSERT inside a maker leaves only that helper, so the test has to look for the failure
    // itself before it goes on.
    ASSERT_FALSE(HasFatalFailure());
    // Read before Open, which moves the file away.
    std::string original = ReadAll(path);

    KeyValueStore store;
    EXPECT_TRUE(store.Open(path));
    ASSERT_FALSE(store.movedAsidePath().empty());
    // rfind with position 0 looks only at the start, so the comparison with 0 means "begins with".
    EXPECT_EQ(store.movedAsidePath().rfind(path + ".corrupt-", 0), 0u) << store.movedAsidePath();
    EXPECT_EQ(ReadAll(store.movedAsidePath()), original); // moved, byte for byte
    EXPECT_TRUE(Debug::Contains(path)) << "the error names the file";
    EXPECT_GE(Debug::ErrorCount(), 1);

    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(store.Keys().empty());
    store.SetInt("LEVEL1", 2);
    store.Close();
    // Opening again with the same object also shows that Open resets movedAsidePath instead of
    // keeping the earlier value.
    ASSERT_TRUE(store.Open(path));
    EXPECT_TRUE(store.movedAsidePath().empty()) << "the fresh file is sound";
    EXPECT_EQ(store.GetInt("LEVEL1"), 2);
}

TEST(BadSaveNames, TwoFailuresInTheSameSecondKeepBothFiles) {
    Debug::SetPrinting(false);
    TempDir dir;
    std::string path = dir.File("prefs.db");
    std::vector<std::string> moved;
    for (int i = 0; i < 3; ++i) {
        // Each round writes different text. If two rounds were given the same name, moved[0] would
        // read "garbage 1" or "garbage 2" instead of "garbage 0".
        WriteAll(path, "garbage " + std::to_string(i));
        KeyValueStore s;
        s.Open(path);
        moved.push_back(s.movedAsidePath());
    }
    Debug::SetPrinting(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadAll(moved[size_t(i)]), "garbage " + std::to_string(i));
}

TEST(SaveFileKinds, AnEmptyDatabaseIsTakenAsFresh) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    // Unlike the zero-length file among the bad saves, this one is accepted and stays where it is.
    RawSql(path, "PRAGMA user_version = 0"); // a valid, empty SQLite file
    KeyValueStore s;
    EXPECT_TRUE(s.Open(path));
    EXPECT_TRUE(s.movedAsidePath().empty());
    s.SetInt("k", 1);
    EXPECT_EQ(s.GetInt("k"), 1);
}

// A query's first column as text ("" when there is no row).
std::string QueryText(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

class KeptInPlace : public ::testing::Test {
protected:
    QuietLog quiet;
    TempDir dir;
    std::string path = dir.File("prefs.db");
};

// A first launch on a full device leaves an empty file: it holds nothing to lose.
TEST_F(KeptInPlace, AZeroLengthFileIsUsedAsAFreshStore) {
    WriteAll(path, "");
    KeyValueStore store;
    EXPECT_TRUE(store.Open(path));
    EXPECT_TRUE(store.movedAsidePath().empty());
    store.SetInt("LEVEL1", 2);
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("LEVEL1"), 2);
}

TEST_F(KeptInPlace, ANewerVersionsSaveIsReadButNeverWritten) {
    ValidThenRawSql(path, "PRAGMA user_version = 2");
    std::string before = ReadAll(path);
    KeyValueStore store;
    store.Open(path);
    EXPECT_TRUE(store.movedAsidePath().empty());
    EXPECT_EQ(store.GetInt("LEVEL1"), 9) << "its entries are read";
    EXPECT_EQ(store.status().problem, SaveProblem::NewerVersion);
    EXPECT_TRUE(store.status().readOnly);
    store.SetInt("LEVEL1", 10);
    store.Tick();
    EXPECT_EQ(store.GetInt("LEVEL1"), 10) << "the session plays on in memory";
    store.Close();
    EXPECT_EQ(ReadAll(path), before) << "never written";
}

// One entry that does not read costs that entry: it is set aside in the same file, said, and
// its default is used; the rest loads. Numbers kept as text, or too large, are read as numbers.
TEST_F(KeptInPlace, OneBadEntryCostsThatEntryOnly) {
    struct Case {
        const char* name;
        const char* sql;
        int level;     // LEVEL1 as read (-1: the default)
        bool setAside; // the row is kept in prefs_aside
        const char* said;
    } cases[] = {
        {"a fraction", "UPDATE prefs SET value = 7.5 WHERE key = 'LEVEL1'", -1, true,
         "holding a fraction '7.5'"},
        {"nothing", "UPDATE prefs SET value = NULL WHERE key = 'LEVEL1'", -1, true, "holding nothing"},
        {"a word", "UPDATE prefs SET value = 'nine' WHERE key = 'LEVEL1'", -1, true, "holding text 'nine'"},
        {"an unknown kind", "UPDATE prefs SET kind = 7 WHERE key = 'LEVEL1'", -1, true, "unknown kind 7"},
        {"a number as text", "UPDATE prefs SET value = '12' WHERE key = 'LEVEL1'", 12, false, "as text"},
        {"beyond 32 bits", "UPDATE prefs SET value = 99999999999 WHERE key = 'LEVEL1'", INT_MAX, false,
         "holds 99999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Debug::ClearCapture();
        fs::remove(path);
        ValidThenRawSql(path, c.sql);
        KeyValueStore store;
        EXPECT_TRUE(store.Open(path));
        EXPECT_TRUE(store.movedAsidePath().empty());
        EXPECT_EQ(store.GetInt("LEVEL1", -1), c.level);
        EXPECT_EQ(store.GetInt("BOSSLEVEL1", -1), 3) << "the other entries load";
        EXPECT_TRUE(Debug::Contains(c.said)) << "the log says what was wrong";
        EXPECT_TRUE(Debug::Contains("'LEVEL1'"));
        store.Close();
        EXPECT_EQ(QueryText(path, "SELECT key FROM prefs_aside") == "LEVEL1", c.setAside);
    }
}

// The child writes, says so through a pipe, and is killed before it can close or fold the
// journal: everything it reported must be readable afterwards.
class KilledWriter : public ::testing::Test {
protected:
    // Runs `body(reportFd)` in a child, waits for `reports` bytes, then kills it.
    void RunAndKill(const std::function<void(int)>& body, int reports) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The child gets a copy of the whole test process. It must not return from this function,
        // or it would carry on running tests, so it waits in the loop below until it is killed.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Debug::SetPrinting(false);
            body(fds[1]);
            for (;;)
                pause();
        }
        // The parent has to close its copy of the write end. Otherwise read would block forever if
        // the child died early, since the pipe would still have an open writer.
        close(fds[1]);
        char c;
        for (int got = 0; got < reports && read(fds[0], &c, 1) == 1; ++got) {
        }
        // SIGKILL cannot be caught, so no destructor or handler in the child gets to close the
        // store.
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so its file locks are released before the caller
        // opens the store.
        waitpid(pid, &status, 0);
        close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::string path = dir.File("prefs.db");
};

TEST_F(KilledWriter, ValueWrittenJustBeforeTheKillIsReadable) {
    std::string p = path;
    RunAndKill(
        [p](int fd) {
            // Opened after the fork, because a SQLite connection must not be carried into a child
            // process.
            KeyValueStore s;
            s.Open(p);
            s.SetInt("LEVEL1", 7);
            s.SetFloat("VOLUME1", 0.25f);
            s.SetString("UNLOCK1", "[3,7]");
            (void)!write(fd, "x", 1);
            // Wait for the kill here: leaving this scope would close the store and fold the
            // journal before the parent's kill lands.
            for (;;)
                pause();
        },
        1);
    EXPECT_TRUE(fs::exists(path + "-wal")) << "the values live in the journal, not yet folded";
    KeyValueStore s;
    ASSERT_TRUE(s.Open(path));
    // A journal left by a killed process is ordinary recovery and must not count as a bad file.
    EXPECT_TRUE(s.movedAsidePath().empty());
    EXPECT_EQ(s.GetInt("LEVEL1"), 7);
    EXPECT_EQ(s.GetFloat("VOLUME1"), 0.25f);
    EXPECT_EQ(s.GetString("UNLOCK1"), "[3,7]");
}

TEST_F(KilledWriter, KillDuringWritesAndCheckpointsLosesNoReportedValue) {
    std::string p = path;
    constexpr int REPORTED = 300;
    RunAndKill(
        [p](int fd) {
            KeyValueStore s;
            s.Open(p);
            s.StartCheckpointThread(1);
            for (int i = 0;; ++i) {
                // The slot is written before the counter, and the byte is sent only after both, so
                // a reported i means that both values were committed.
                s.SetString("k" + std::to_string(i % 50), std::to_string(i));
                s.SetInt("n", i);
                // The parent stops reading after this many bytes. The child goes on writing values
                // but sends no more, so it cannot block on a full pipe.
                if (i < REPORTED) (void)!write(fd, "x", 1);
            }
        },
        REPORTED);
    KeyValueStore s;
    ASSERT_TRUE(s.Open(path));
    EXPECT_TRUE(s.movedAsidePath().empty());
    int n = s.GetInt("n", -1);
    // The 300th byte follows the write of i = 299, so the counter is at least that.
    EXPECT_GE(n, REPORTED - 1);
    // Every slot holds the last value written to it up to n (or n + 1, when the kill fell
    // between that slot's write and the counter's).
    for (int slot = 0; slot < 50; ++slot) {
        // The largest number up to n that belongs to this slot. With n = 320, slot 10 expects 310
        // and slot 30 expects 280; slot 21 expects 271, or 321 if the kill came before the counter
        // moved on. Adding 50 keeps the remainder from going negative when n is the default -1.
        int last = n - ((n - slot) % 50 + 50) % 50;
        std::string got = s.GetString("k" + std::to_string(slot));
        bool nextOne = slot == (n + 1) % 50 && got == std::to_string(n + 1);
        EXPECT_TRUE(got == std::to_string(last) || nextOne) << slot << ": " << got << " (n " << n << ")";
    }
}

} // namespace
