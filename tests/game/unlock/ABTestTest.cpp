// The A/B sample: names, shares, a draw made once and stored, and the two components that
// remove objects by it.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UnlockFixture.h"
#include "engine/assets/Template.h"

namespace unlocktest {
namespace {

class ABTestTest : public UnlockFixture {
protected:
    void Configure(std::vector<std::string> samples) { MVConfig::Current().ABSamples = std::move(samples); }
    static std::string Stored() { return engine::Prefs::GetString("MV_PLAYER_SAMPLE1", "<none>"); }
    // Loads a configuration file written for the test (the fields given, defaults for the rest).
    static void LoadConfig(const json& fields) {
        const auto dir = std::filesystem::temp_directory_path() / ("dino_ab_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "Config");
        std::ofstream(dir / "Config" / "AB.json") << fields.dump();
        engine::Resources::SetRoots({dir, DINO_CONTENT_DIR});
        engine::Resources::ClearCache();
        const bool loaded = MVConfig::Load("Config/AB");
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(loaded) << Errors();
    }
    // A fresh user of this run: nothing stored, nothing read yet.
    void FreshUser() {
        store.Close();
        store.Open(engine::KeyValueStore::MEMORY);
        ABTest::ResetRun();
    }
};

TEST_F(ABTestTest, TheShippedConfigurationHasVersionZeroAndNoForcedSample) {
    ASSERT_TRUE(MVConfig::Load()) << Errors();
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(MVConfig::Current().ABVersion, 0u);
    EXPECT_EQ(MVConfig::Current().ABForcedSample, "");
    EXPECT_EQ(ABTest::Samples(), (std::vector<std::string>{"0-control", "0-a", "0-b"}));
}

TEST_F(ABTestTest, TheAssignmentTableFollowsTheConfiguredVersionSamplesAndForcedSample) {
    struct Case {
        json config;
        float r;            // the draw at the first query
        bool testBuild;     // a forced sample applies only to a test build
        const char* stored; // what the first query stores
        const char* sample; // what the player's sample then reads
    } cases[] = {
        {{{"ABVersion", 3}, {"ABSamples", {"Slow", "FAST"}}}, 0.f, true, "3-control", "3-control"},
        {{{"ABVersion", 3}, {"ABSamples", {"Slow", "FAST"}}}, 0.34f, true, "3-slow", "3-slow"},
        {{{"ABVersion", 3}, {"ABSamples", {"Slow", "FAST"}}}, 0.7f, true, "3-fast", "3-fast"},
        {{{"ABVersion", 3}, {"ABSamples", {"Slow", "FAST"}}}, 1.f, true, "", ""},
        {{{"ABVersion", 12}, {"ABSamples", {"Slow"}}}, 0.6f, true, "12-slow", "12-slow"},
        {{{"ABVersion", 3}, {"ABSamples", {"Slow", "FAST"}}, {"ABForcedSample", "Fast"}},
         0.f,
         true,
         "3-control",
         "3-fast"},
        {{{"ABVersion", 3}, {"ABSamples", {"Slow", "FAST"}}, {"ABForcedSample", "Fast"}},
         0.f,
         false,
         "3-control",
         "3-control"},
        {{{"ABForcedSample", "Slow"}}, 0.f, true, "", "0-slow"},
        {json::object(), 0.f, true, "", ""},
    };
    for (const Case& c : cases) {
        const std::string what = c.config.dump() + " r " + std::to_string(c.r);
        MVConfig::Current() = MVConfig{};
        LoadConfig(c.config);
        MVManager::SetTestBuild(c.testBuild);
        FreshUser();
        EXPECT_EQ(ABTest::Pick(c.r, ABTest::Samples()), c.stored) << what;
        // The draw itself: the first value the game's generator gives after this seed.
        engine::Random::InitState(11);
        const std::string drawn = ABTest::Pick(engine::Random::value(), ABTest::Samples());
        engine::Random::InitState(11);
        ABTest::GetPlayerSample();
        EXPECT_EQ(Stored(), drawn) << what;
        // With the table's sample stored, the player's sample reads as the table says.
        FreshUser();
        engine::Prefs::SetString("MV_PLAYER_SAMPLE1", c.stored);
        EXPECT_EQ(ABTest::GetPlayerSample(), c.sample) << what;
        EXPECT_EQ(Stored(), c.stored) << what << ": a forced sample is not stored";
    }
    MVManager::SetTestBuild(true);

    // A negative version is named and read as 0.
    MVConfig::Current() = MVConfig{};
    engine::Debug::ClearCapture();
    LoadConfig({{"ABVersion", -2}, {"ABSamples", {"Slow"}}});
    EXPECT_EQ(MVConfig::Current().ABVersion, 0u);
    EXPECT_NE(Errors().find("ABVersion -2"), std::string::npos) << Errors();
    EXPECT_EQ(ABTest::Samples(), (std::vector<std::string>{"0-control", "0-slow"}));
}

TEST_F(ABTestTest, SamplesAreControlThenTheConfiguredNamesNormalised) {
    EXPECT_TRUE(ABTest::Samples().empty());
    Configure({"Slow", "FAST"});
    EXPECT_EQ(ABTest::Samples(), (std::vector<std::string>{"0-control", "0-slow", "0-fast"}));
    EXPECT_EQ(ABTest::NormalisedName("SlowUnlock"), "0-slowunlock");
}

TEST_F(ABTestTest, EachSampleTakesAnEqualShare) {
    const std::vector<std::string> three{"a", "b", "c"};
    const std::pair<float, const char*> cases[] = {
        {0.f, "a"}, {0.33f, "a"}, {0.34f, "b"}, {0.66f, "b"}, {0.67f, "c"}, {0.999f, "c"}, {1.f, ""},
    };
    for (const auto& [r, expected] : cases)
        EXPECT_EQ(ABTest::Pick(r, three), expected) << r;
    EXPECT_EQ(ABTest::Pick(0.f, {}), "");

    // Drawn by the game's generator, the three shares come out close to a third each.
    Configure({"slow", "fast"});
    std::map<std::string, int> counts;
    for (int i = 0; i < 3000; ++i)
        ++counts[ABTest::Pick(engine::Random::value(), ABTest::Samples())];
    for (const char* s : {"0-control", "0-slow", "0-fast"})
        EXPECT_NEAR(counts[s], 1000, 120) << s;
}

TEST_F(ABTestTest, TheSampleIsDrawnOnceAndKeptForGood) {
    Configure({"slow", "fast"});
    EXPECT_EQ(Stored(), "<none>");
    std::string first = ABTest::GetPlayerSample();
    EXPECT_NE(first, "");
    EXPECT_EQ(Stored(), first);
    // A later run with another configuration keeps the stored sample.
    ABTest::ResetRun();
    Configure({"other"});
    EXPECT_EQ(ABTest::GetPlayerSample(), first);
    EXPECT_EQ(Stored(), first);

    // Without configured samples a fresh user is stored with the empty sample.
    store.Close();
    store.Open(engine::KeyValueStore::MEMORY);
    ABTest::ResetRun();
    Configure({});
    EXPECT_EQ(ABTest::GetPlayerSample(), "");
    EXPECT_EQ(Stored(), "");
    EXPECT_FALSE(ABTest::IsPlayerSample("control"));
}

TEST_F(ABTestTest, AnswersAreRememberedForTheRun) {
    engine::Prefs::SetString("MV_PLAYER_SAMPLE1", "0-slow");
    EXPECT_TRUE(ABTest::IsPlayerSample("SLOW"));
    EXPECT_FALSE(ABTest::IsPlayerSample("fast"));
    engine::Prefs::SetString("MV_PLAYER_SAMPLE1", "0-fast");
    EXPECT_TRUE(ABTest::IsPlayerSample("SLOW"));
    EXPECT_FALSE(ABTest::IsPlayerSample("fast"));
}

TEST_F(ABTestTest, ObjectsAreRemovedBySample) {
    engine::Prefs::SetString("MV_PLAYER_SAMPLE1", "0-slow");
    struct Case {
        const char* component;
        const char* field;
        const char* sample;
        bool removed;
    };
    const Case cases[] = {
        {"DestroyOnAB", "AB_Sample", "slow", true},
        {"DestroyOnAB", "AB_Sample", "fast", false},
        {"DestroyIfNotAB", "_nameMandatoryAB", "slow", false},
        {"DestroyIfNotAB", "_nameMandatoryAB", "fast", true},
    };
    for (const Case& c : cases) {
        json root = {{"name", "Marked"},
                     {"children", json::array({{{"name", "Child"}}})},
                     {"components", json::array({{{"type", c.component}, {c.field, c.sample}}})}};
        engine::Template t{"Tests/Marked", "Marked.json", root.dump(), root};
        engine::GameObject* go = engine::InstantiateTemplate(t);
        ASSERT_NE(go, nullptr) << Errors();
        engine::Ref<engine::GameObject> ref = go;
        engine::Ref<engine::GameObject> child = go->transform()->GetChild(0)->gameObject();
        Step();
        EXPECT_EQ(!ref, c.removed) << c.component << " " << c.sample;
        EXPECT_EQ(!child, c.removed) << c.component << " " << c.sample;
    }
}

} // namespace
} // namespace unlocktest
