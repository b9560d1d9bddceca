#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"

using namespace engine;

namespace {

// Every behaviour that must not depend on where the store lives runs on both kinds.
class StoreKinds : public ::testing::TestWithParam<bool> {
protected:
    // The parameter is true for a store in a file and false for one in memory.
    void SetUp() override {
        Debug::SetPrinting(false);
        ASSERT_TRUE(store.Open(GetParam() ? dir.File("prefs.db") : KeyValueStore::MEMORY));
        ASSERT_EQ(store.isPersistent(), GetParam());
    }
    void TearDown() override { Debug::SetPrinting(true); }
    // Closes and opens again (a restart); an in-memory store has nothing to reopen.
    void Reopen() {
        // Call this only when GetParam() is true: on the in-memory kind it would switch to a new
        // file and the values would be gone.
        store.Close();
        ASSERT_TRUE(store.Open(dir.File("prefs.db")));
    }
    // Declared before the store so that it is destroyed after it: the database is closed before
    // its folder is removed.
    TempDir dir;
    KeyValueStore store;
};

INSTANTIATE_TEST_SUITE_P(Store, StoreKinds, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "File" : "Memory"; });

const std::string LONG_TEXT(100000, 'x');
// The explicit length keeps the zero byte; built from the pointer alone, the string would end
// after "a".
const std::string WITH_NUL("a\0b", 3);

TEST_P(StoreKinds, ValuesRoundTripExactly) {
    const int ints[] = {0, 1, -1, INT_MAX, INT_MIN};
    // These are compared for exact equality, so a store that rounds on the way through would fail.
    // NaN cannot be tested this way, as it never equals itself.
    const float floats[] = {0.f, 0.1f, -3.5e10f, 1e-40f /* denormal */, INFINITY};
    const std::string strings[] = {"", "[3,7,12]", "{\"a\":1}", "\xc3\xa9\xe6\x97\xa5", WITH_NUL, LONG_TEXT};
    for (int i = 0; i < 5; ++i)
        store.SetInt("I" + std::to_string(i), ints[i]);
    for (int i = 0; i < 5; ++i)
        store.SetFloat("F" + std::to_string(i), floats[i]);
    for (int i = 0; i < 6; ++i)
        store.SetString("S" + std::to_string(i), strings[i]);
    // The first pass reads from the store that wrote the values. A file store is then reopened and
    // read again from disk. The defaults 42 and "?" are not among the stored values, so a missing
    // entry cannot pass for a good one.
    for (int pass = 0; pass < (GetParam() ? 2 : 1); ++pass) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(store.GetInt("I" + std::to_string(i), 42), ints[i]) << pass;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(store.GetFloat("F" + std::to_string(i), 42.f), floats[i]) << pass;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(store.GetString("S" + std::to_string(i), "?"), strings[i]) << pass;
        if (GetParam() && pass == 0) Reopen();
    }
}

TEST_P(StoreKinds, ReadOfAnotherKindReturnsTheDefaultButTextHoldingANumberReadsAsIt) {
    Debug::ClearCapture();
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "seven");
    store.SetString("n", "12");
    store.SetString("big", "99999999999");
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    const Case cases[] = {{"i", 5, -1.f, "def"},
                          {"f", -1, 2.5f, "def"},
                          {"s", -1, -1.f, "seven"},
                          {"n", 12, -1.f, "12"},
                          {"big", INT_MAX, -1.f, "99999999999"},
                          {"none", -1, -1.f, "def"}};
    for (const Case& c : cases) {
        EXPECT_EQ(store.GetInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(store.GetFloat(c.key, -1.f), c.asFloat) << c.key;
        EXPECT_EQ(store.GetString(c.key, "def"), c.asString) << c.key;
    }
    EXPECT_EQ(store.AllEntries().at("f").kind(), PrefKind::Float);
    // Each mismatched key is reported once, however often it is read.
    EXPECT_EQ(store.GetInt("s", -1), -1);
    int warnings = 0;
    for (const LogLine& l : Debug::Lines())
        if (l.level == LogLevel::Warning && l.text.find("save entry '") == 0) ++warnings;
    EXPECT_EQ(warnings, 5) << "i, f, s, n and big, once each";
    EXPECT_TRUE(Debug::Contains("save entry 's' holds a string, not an integer; the default is used"));
}

TEST_P(StoreKinds, WritingAnotherKindReplacesTheEntryAndItsKind) {
    store.SetInt("k", 3);
    store.SetString("k", "three");
    if (GetParam()) Reopen();
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetString("k"), "three");
    // A key has one entry whatever its kind, so the string took the integer's place instead of
    // standing beside it.
    EXPECT_EQ(store.AllEntries().size(), 1u);
}

TEST_P(StoreKinds, HasDeleteAndDeleteAll) {
    store.SetInt("LEVEL1", 4);
    store.SetInt("BOSSLEVEL1", 1);
    store.SetString("LANGUAGE1", "FR");
    EXPECT_TRUE(store.HasKey("LEVEL1"));
    // Keys match as a whole: "LEVEL" is only the beginning of a stored key.
    EXPECT_FALSE(store.HasKey("LEVEL"));
    store.DeleteKey("LEVEL1");
    store.DeleteKey("never-there"); // harmless
    if (GetParam()) Reopen();
    EXPECT_FALSE(store.HasKey("LEVEL1"));
    // The default 1 differs from the deleted value 4, so a leftover entry would show.
    EXPECT_EQ(store.GetInt("LEVEL1", 1), 1);
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"BOSSLEVEL1", "LANGUAGE1"}));
    store.DeleteAll();
    if (GetParam()) Reopen();
    EXPECT_TRUE(store.Keys().empty());
    store.SetInt("after", 1); // still usable
    EXPECT_EQ(store.GetInt("after"), 1);
}

TEST_P(StoreKinds, JsonViewKeepsEachKind) {
    store.SetInt("LEVEL1", 2);
    store.SetFloat("VOLUME1", 0.5f);
    store.SetString("UNLOCK1", "[3,7]");
    nlohmann::json j = store.AllAsJson();
    EXPECT_TRUE(j["LEVEL1"].is_number_integer());
    EXPECT_TRUE(j["VOLUME1"].is_number_float());
    EXPECT_EQ(j["VOLUME1"].get<float>(), 0.5f);
    // Text that looks like JSON stays a string and is not parsed into an array.
    EXPECT_EQ(j["UNLOCK1"], "[3,7]");
    EXPECT_EQ(j.size(), 3u);
}

class FileStore : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetPrinting(false);
        path = dir.File("prefs.db");
        ASSERT_TRUE(store.Open(path));
    }
    void TearDown() override { Debug::SetPrinting(true); }
    TempDir dir;
    std::string path;
    KeyValueStore store;
};

// The journal must keep growing until the game asks for a checkpoint: an automatic one
// (SQLite folds at 1000 pages by default) would run inside a frame.
TEST_F(FileStore, JournalIsFoldedOnlyWhenAsked) {
    // Every changed value is committed by itself and adds at least one frame, so 1100 writes pass
    // SQLite's default limit of 1000 pages.
    for (int i = 0; i < 1100; ++i)
        store.SetInt("k", i);
    EXPECT_GE(store.JournalFrames(), 1100);
    EXPECT_TRUE(store.Checkpoint());
    // After a complete checkpoint the next write starts again at the beginning of the journal,
    // which is why one more write is needed before the count drops.
    store.SetInt("k", -1);
    EXPECT_LE(store.JournalFrames(), 2); // the journal started over
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("k"), -1);
}

TEST_F(FileStore, UnchangedValueWritesNothing) {
    store.SetInt("k", 1);
    int frames = store.JournalFrames();
    // A write would add at least one frame, so an equal count proves that the store compared the
    // value and skipped the commit.
    store.SetInt("k", 1);
    EXPECT_EQ(store.JournalFrames(), frames);
}

TEST_F(FileStore, CheckpointThreadFoldsTheJournalOffTheGameThread) {
    store.StartCheckpointThread(10000); // only on request
    for (int i = 0; i < 100; ++i)
        store.SetInt("k" + std::to_string(i), i);
    ASSERT_GE(store.JournalFrames(), 100);
    store.RequestCheckpoint();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The checkpoint runs on another thread, so its counter is polled. The five second limit turns
    // a thread that does no work into a failed assertion instead of a hang.
    while (store.ThreadCheckpointCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(store.ThreadCheckpointCount(), 1);
    // Everything was folded, so the next commit starts the journal over.
    store.SetInt("tick", 1);
    EXPECT_LE(store.JournalFrames(), 2);
    store.StopCheckpointThread();
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("k99"), 99);
    EXPECT_EQ(store.GetInt("tick"), 1);
}

TEST(StoreOpen, UnusableFolderNamesTheFileAndKeepsWorkingInMemory) {
    Debug::SetPrinting(false);
    Debug::ClearCapture();
    KeyValueStore store;
    std::string error;
    EXPECT_FALSE(store.Open("/nonexistent-dino-folder/sub/prefs.db", &error));
    EXPECT_NE(error.find("/nonexistent-dino-folder/sub/prefs.db"), std::string::npos) << error;
    EXPECT_TRUE(Debug::Contains("/nonexistent-dino-folder/sub/prefs.db"));
    EXPECT_FALSE(store.isWritable());
    EXPECT_FALSE(store.status().saving);
    store.SetInt("k", 3);
    EXPECT_EQ(store.GetInt("k"), 3);
    EXPECT_EQ(store.status().pending, 1) << "kept for when the folder can be written";
    Debug::SetPrinting(true);
}

TEST(PrefsFacade, ForwardsToTheCurrentStore) {
    KeyValueStore a, b;
    ASSERT_TRUE(a.Open(KeyValueStore::MEMORY));
    ASSERT_TRUE(b.Open(KeyValueStore::MEMORY));
    Prefs::SetStore(&a);
    Prefs::SetInt("LEVEL1", 3);
    Prefs::SetFloat("F1", 1.5f);
    Prefs::SetString("S1", "x");
    EXPECT_EQ(a.GetInt("LEVEL1"), 3);
    // F1 holds a float, so the rule about kinds applies through the front as well.
    EXPECT_EQ(Prefs::GetInt("F1", -1), -1);
    EXPECT_EQ(Prefs::AllAsJson(), a.AllAsJson());
    Prefs::SetStore(&b);
    // After the switch the key from the first store is no longer visible, so the front keeps no
    // values of its own.
    EXPECT_FALSE(Prefs::HasKey("LEVEL1"));
    Prefs::SetStore(&a);
    Prefs::DeleteKey("S1");
    EXPECT_FALSE(a.HasKey("S1"));
    Prefs::DeleteAll();
    EXPECT_TRUE(a.Keys().empty());
    // This also drops the pointer to a local store, which is destroyed when the test ends.
    Prefs::SetStore(nullptr);
    // Without a save file the values live in memory for the rest of the process.
    Prefs::SetInt("early", 1);
    EXPECT_EQ(Prefs::GetInt("early"), 1);
    EXPECT_NE(Prefs::Store(), nullptr);
    // The fallback store outlives this test, so its entry is removed before other tests in the
    // process can see it.
    Prefs::DeleteAll();
}

} // namespace
