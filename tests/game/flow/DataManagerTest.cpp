// The progress store: defaults, the stored keys and their encodings, and stored values the
// game itself would never write.
#include "game/flow/DataManager.h"

#include <climits>

#include "FlowFixture.h"

namespace flowtest {
namespace {

using Morvane::DataManager;

class DataManagerTest : public FlowFixture {
protected:
    // The base set-up must run first: it creates the world and puts in the empty store that the
    // manager reads.
    void SetUp() override {
        FlowFixture::SetUp();
        data = world->CreateGameObject("DataManager")->AddComponent<DataManager>();
    }
    DataManager* data = nullptr;
};

TEST_F(DataManagerTest, RegistersItselfAndStartsFromAFreshInstallation) {
    EXPECT_EQ(Morvane::MVBehaviour::DATAMANAGER.get(), data);
    EXPECT_EQ(data->GetLevel(), 1);
    EXPECT_EQ(data->BossLevel(), 0);
    EXPECT_EQ(data->GetLevelUnlock(), 0);
    EXPECT_TRUE(data->GetUnlocks().empty());
    EXPECT_FALSE(data->AllHeadsUnlocked() || data->AllBodiesUnlocked() || data->AllTailsUnlocked());
    EXPECT_EQ(data->GetPseudo(), "Player");
    EXPECT_EQ(data->GetNumCharacter(), -1);
    // Checked after the getters above, so a getter that stored its default would leave a key here.
    EXPECT_TRUE(store.Keys().empty()) << "reading must not write";
}

TEST_F(DataManagerTest, NextAndPrevLevelWriteUnderTheVersionedKey) {
    EXPECT_EQ(data->NextLevel(), 2);
    // The fallback of -99 is a value the test never expects, so a missing key cannot pass for a
    // stored level.
    EXPECT_EQ(store.GetInt("LEVEL1", -99), 2);
    EXPECT_EQ(data->PrevLevel(), 1);
    EXPECT_EQ(data->PrevLevel(), 1) << "clamped at the first level";
    EXPECT_EQ(store.GetInt("LEVEL1", -99), 1);
}

TEST_F(DataManagerTest, StoredValuesOutsideTheGamesRangeAreClampedWithAMessage) {
    constexpr int TOP = DataManager::MAX_PROGRESS;
    struct Case {
        int stored, level, next, prev;
    } cases[] = {{0, 1, 2, 1}, {-3, 1, 2, 1}, {7, 7, 8, 6}, {INT_MAX, TOP, TOP, TOP - 1}, {INT_MIN, 1, 2, 1}};
    for (const Case& c : cases) {
        engine::Debug::ClearCapture();
        store.SetInt("LEVEL1", c.stored);
        EXPECT_EQ(data->GetLevel(), c.level) << "stored " << c.stored;
        EXPECT_EQ(engine::Debug::Contains("'LEVEL1' is " + std::to_string(c.stored)), c.level != c.stored)
            << c.stored;
        EXPECT_EQ(data->NextLevel(), c.next) << "stored " << c.stored;
        store.SetInt("LEVEL1", c.stored);
        EXPECT_EQ(data->PrevLevel(), c.prev) << "stored " << c.stored;
    }
    // Sums over stored values stay in range: the boss track and the unlock track's offset.
    store.SetInt("BOSSLEVEL1", INT_MAX);
    store.SetInt("UNLOCKLEVEL1", INT_MIN);
    EXPECT_EQ(data->BossLevel(), TOP);
    EXPECT_EQ(data->GetLevelUnlock(), -TOP);
    data->AddLvlUnlock(INT_MIN);
    EXPECT_EQ(store.GetInt("UNLOCKLEVEL1", 0), INT_MIN) << "added without overflowing";
}

TEST_F(DataManagerTest, UnlockListKeepsOrderWithoutDuplicates) {
    data->AddUnlock(5);
    data->AddUnlock(5);
    EXPECT_EQ(store.GetString("UNLOCKEDLIST1"), "[5]");
    data->AddUnlock(2);
    EXPECT_EQ(store.GetString("UNLOCKEDLIST1"), "[5,2]");
    EXPECT_EQ(data->GetUnlocks(), (std::vector<int>{5, 2}));
}

// One bad entry discards the whole list: [1000,99999999999] reads as empty, and the next unlock
// writes [9], without the valid 1000.
TEST_F(DataManagerTest, DamagedUnlockListReadsEmptyAndIsRewrittenOnTheNextUnlock) {
    // Not JSON, not an array, and numbers no 32-bit key can be (one would wrap, one is undefined).
    for (const char* damaged : {"{not json", "{\"a\":1}", "[1000,99999999999]", "[1e300]"}) {
        store.SetString("UNLOCKEDLIST1", damaged);
        // Cleared for each case, so the message naming the key must come from this read and not
        // from an earlier one.
        engine::Debug::ClearCapture();
        EXPECT_TRUE(data->GetUnlocks().empty()) << damaged;
        EXPECT_TRUE(engine::Debug::Contains("UNLOCKEDLIST1")) << damaged;
        data->AddUnlock(9);
        EXPECT_EQ(store.GetString("UNLOCKEDLIST1"), "[9]") << damaged;
    }
    // The two ends of the 32-bit range are still valid keys, which pins the range check to its
    // exact limits.
    store.SetString("UNLOCKEDLIST1", "[-2147483648,2147483647]");
    EXPECT_EQ(data->GetUnlocks(), (std::vector<int>{INT32_MIN, INT32_MAX}));
}

TEST_F(DataManagerTest, FlagsAndCountersUseTheirStoredEncodings) {
    data->SetAllTailsUnlocked(true);
    // Flags are stored as the integers 1 and 0; the fallback of -1 tells a stored 0 from a key
    // that was never written.
    EXPECT_EQ(store.GetInt("ALLTAILS1", -1), 1);
    EXPECT_TRUE(data->AllTailsUnlocked());
    data->SetAllHeadsUnlocked(false);
    EXPECT_EQ(store.GetInt("ALLHEADS1", -1), 0);
    data->SetBossLevel(3);
    EXPECT_EQ(store.GetInt("BOSSLEVEL1"), 3);
    data->SetLevelUnlock(4);
    // Adds to the stored count instead of replacing it: 4 + 3 = 7.
    data->AddLvlUnlock(3);
    EXPECT_EQ(store.GetInt("UNLOCKLEVEL1"), 7);
}

TEST_F(DataManagerTest, AskingAboutAnyCharacterUnlocksCharacterZero) {
    EXPECT_FALSE(data->IsUnlockNumCharacter(3));
    // The question about character 3 has written the key of character 0. The character number
    // stands before the closing 1 of the key, so character 0 has NUMCHARACTER01 and character 3
    // has NUMCHARACTER31.
    EXPECT_EQ(store.GetInt("NUMCHARACTER01", 0), 1);
    EXPECT_TRUE(data->IsUnlockNumCharacter(0));
    data->UnlockNumCharacter(3);
    EXPECT_EQ(store.GetInt("NUMCHARACTER31", 0), 1);
    EXPECT_TRUE(data->IsUnlockNumCharacter(3));
}

} // namespace
} // namespace flowtest
