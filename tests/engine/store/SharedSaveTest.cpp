// Two copies of the game on one save: every write merges with what is stored by the key's
// rule, a copy picks up the other's writes, and writes that cannot reach the file wait in
// memory, are retried after a growing pause, and land once the file can be written.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

using namespace engine;

namespace {

MergeRule TestRules(const std::string& key) {
    if (key == "LEVEL1") return MergeRule::Max;
    if (key == "UNLOCKEDLIST1") return MergeRule::Union;
    if (key == "TIMESTAMP1") return MergeRule::First;
    if (key == "UNLOCKLEVEL1") return MergeRule::Generation;
    return MergeRule::Later;
}

void Set(KeyValueStore& s, const std::string& key, const PrefValue& v) {
    if (auto* i = std::get_if<int>(&v.value))
        s.SetInt(key, *i);
    else
        s.SetString(key, std::get<std::string>(v.value));
}

class SharedSave : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetPrinting(false);
        Debug::ClearCapture();
        for (KeyValueStore* s : {&a, &b}) {
            s->SetMergeRules(TestRules);
            s->SetClock([this] { return now; });
        }
    }
    void TearDown() override { Debug::SetPrinting(true); }
    // Both copies open the save; `b` is then left idle (stale) while `a` plays.
    void OpenBoth() {
        ASSERT_TRUE(a.Open(path));
        ASSERT_TRUE(b.Open(path));
    }
    // What a third copy started now reads.
    PrefValue Stored(const std::string& key) {
        KeyValueStore c;
        c.Open(path);
        auto it = c.AllEntries().find(key);
        return it == c.AllEntries().end() ? PrefValue{std::string("<absent>")} : it->second;
    }
    TempDir dir;
    std::string path = dir.File("prefs.db");
    int64_t now = 1000;
    KeyValueStore a, b;
};

TEST_F(SharedSave, AStaleCopysWriteMergesWithWhatTheOtherStored) {
    struct Case {
        const char* key;
        PrefValue first;  // both copies read this
        PrefValue ahead;  // then one copy writes this
        PrefValue stale;  // then the other, still on `first`, writes this
        PrefValue stored; // what the save holds after both
    } cases[] = {
        {"LEVEL1", {5}, {11}, {6}, {11}},                                  // the higher level
        {"UNLOCKEDLIST1", {"[1]"}, {"[1,4,9]"}, {"[1,2]"}, {"[1,4,9,2]"}}, // the union of unlocks
        {"TIMESTAMP1", {100}, {100}, {200}, {100}},                        // the first launch
        {"UNLOCKLEVEL1", {0}, {3}, {-2}, {3}},                             // a write based on an old row
        {"LANGUAGE1", {"EN"}, {"FR"}, {"DE"}, {"DE"}},                     // the later setting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        a.Close();
        b.Close();
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        ASSERT_TRUE(a.Open(path));
        Set(a, c.key, c.first);
        ASSERT_TRUE(b.Open(path));
        Set(a, c.key, c.ahead);
        Set(b, c.key, c.stale);
        EXPECT_EQ(Stored(c.key), c.stored);
        EXPECT_EQ(b.AllEntries().at(c.key), c.stored) << "the stale copy now holds the merged value";
    }
}

TEST_F(SharedSave, AnIdleCopySeesTheOthersWritesAtItsNextPoll) {
    OpenBoth();
    a.SetInt("LEVEL1", 7);
    a.SetString("UNLOCKEDLIST1", "[3]");
    b.Tick();
    EXPECT_EQ(b.GetInt("LEVEL1"), 7) << "the first poll is due at once";
    a.SetInt("LEVEL1", 8);
    now += KeyValueStore::POLL_MS - 1;
    b.Tick();
    EXPECT_EQ(b.GetInt("LEVEL1"), 7) << "no read before the poll is due";
    now += 1;
    b.Tick();
    EXPECT_EQ(b.GetInt("LEVEL1"), 8);
    EXPECT_EQ(b.GetString("UNLOCKEDLIST1"), "[3]");
}

// A third program holds the write lock: writes wait in memory, are tried again only once the
// pause is over, and land, merged, when the lock is gone.
TEST_F(SharedSave, WritesThatFailWaitAndLandWhenTheSaveIsFreeAgain) {
    OpenBoth();
    a.SetInt("LEVEL1", 9);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    b.SetInt("LEVEL1", 4); // stale and locked out
    b.SetInt("MUSIC1", 0);
    EXPECT_FALSE(b.status().saving);
    EXPECT_EQ(b.status().problem, SaveProblem::Locked);
    EXPECT_EQ(b.status().pending, 2);
    EXPECT_EQ(b.GetInt("MUSIC1"), 0) << "the game reads its own writes meanwhile";
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    now += KeyValueStore::FIRST_RETRY_MS - 1;
    b.Tick();
    EXPECT_EQ(b.status().pending, 2) << "no attempt before the pause is over";
    now += 1;
    b.Tick();
    EXPECT_TRUE(b.status().saving);
    EXPECT_EQ(b.status().pending, 0);
    EXPECT_EQ(Stored("LEVEL1"), PrefValue{9}) << "merged: the locked-out stale write took nothing back";
    EXPECT_EQ(Stored("MUSIC1"), PrefValue{0});
}

TEST_F(SharedSave, TheRetryPauseDoublesToItsLimitWhileTheSaveStaysLocked) {
    OpenBoth();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    b.SetInt("LEVEL1", 2);
    std::vector<int> pauses{b.status().retryMs};
    for (int64_t end = now + 40000; now <= end; now += 50) {
        b.Tick();
        if (b.status().retryMs != pauses.back()) pauses.push_back(b.status().retryMs);
    }
    EXPECT_EQ(pauses, (std::vector<int>{250, 500, 1000, 2000, 4000, 8000}));
    EXPECT_EQ(b.status().problem, SaveProblem::Locked);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    now += KeyValueStore::LAST_RETRY_MS;
    b.Tick();
    EXPECT_TRUE(b.status().saving);
    EXPECT_EQ(b.status().retryMs, 0);
    EXPECT_EQ(Stored("LEVEL1"), PrefValue{2});
}

// Another program holds the save, even for reading, when the game starts: the file is left as
// it is, its entries are read around the lock, and the store saves again once the lock is gone.
TEST_F(SharedSave, ASaveHeldAtOpenIsReadLeftInPlaceAndSavedOnceFree) {
    ASSERT_TRUE(a.Open(path));
    a.SetInt("LEVEL1", 6);
    a.Close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(b.Open(path));
    EXPECT_EQ(b.status().problem, SaveProblem::Locked);
    EXPECT_TRUE(b.movedAsidePath().empty());
    EXPECT_EQ(b.GetInt("LEVEL1"), 6);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    now += KeyValueStore::FIRST_RETRY_MS;
    b.Tick();
    EXPECT_TRUE(b.status().saving) << "with nothing waiting to be written, too";
    EXPECT_EQ(b.GetInt("LEVEL1"), 6);
}

TEST_F(SharedSave, AnotherCopysFileMergesByTheRules) {
    std::string otherPath = dir.File("other.db");
    {
        KeyValueStore other;
        other.SetMergeRules(TestRules);
        ASSERT_TRUE(other.Open(otherPath));
        other.SetInt("LEVEL1", 9);
        other.SetString("UNLOCKEDLIST1", "[5,6]");
        other.SetInt("SOUNDEFFECT1", 0);
        other.SetInt("SOUNDEFFECT1", 1); // written twice: newer than ours
    }
    ASSERT_TRUE(a.Open(path));
    a.SetInt("LEVEL1", 12);
    a.SetString("UNLOCKEDLIST1", "[6,1]");
    a.SetInt("SOUNDEFFECT1", 0);
    EXPECT_TRUE(a.MergeFrom(otherPath));
    EXPECT_EQ(a.GetInt("LEVEL1"), 12);
    EXPECT_EQ(a.GetString("UNLOCKEDLIST1"), "[6,1,5]");
    EXPECT_EQ(a.GetInt("SOUNDEFFECT1"), 1);
    EXPECT_EQ(Stored("UNLOCKEDLIST1"), PrefValue{std::string("[6,1,5]")}) << "in the file as well";
    EXPECT_FALSE(a.MergeFrom(dir.File("missing.db")));
    EXPECT_EQ(a.GetInt("LEVEL1"), 12);
}

TEST_F(SharedSave, ABlockedStoreKeepsWritesUntilUnblocked) {
    ASSERT_TRUE(a.Open(path));
    a.Block(SaveProblem::BrowserStorage, "the page could not read its storage");
    a.SetInt("LEVEL1", 3);
    EXPECT_EQ(a.status().problem, SaveProblem::BrowserStorage);
    EXPECT_EQ(Stored("LEVEL1"), PrefValue{std::string("<absent>")});
    a.Unblock();
    EXPECT_TRUE(a.status().saving);
    EXPECT_EQ(Stored("LEVEL1"), PrefValue{3});
}

} // namespace
