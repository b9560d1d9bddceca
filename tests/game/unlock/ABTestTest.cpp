// The A/B sample: names, shares, a draw made once and stored, and the two components that
// remove objects by it.
#include "UnlockFixture.h"

namespace unlocktest {
namespace {

class ABTestTest : public UnlockFixture {
protected:
    void Configure(std::vector<std::string> samples) { MVConfig::Current().abSamples = std::move(samples); }
    static std::string Stored() { return engine::Prefs::GetString("MV_PLAYER_SAMPLE1", "<none>"); }
};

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
