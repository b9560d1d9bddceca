#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/TranslationService.h"

using namespace engine;

namespace {

const std::string LOCALIZATION = std::string(DINO_CONTENT_DIR) + "/Localization";

class Translation : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetPrinting(false);
        Debug::ClearCapture();
    }
    void TearDown() override { Debug::SetPrinting(true); }
    TranslationService t;
};

TEST_F(Translation, GameLanguagesLoadWithEnglishFirstAndTheSameKeys) {
    ASSERT_GE(t.LoadFolder(LOCALIZATION), 2);
    EXPECT_EQ(Debug::ErrorCount(), 0);
    auto codes = t.LanguageCodes();
    EXPECT_EQ(codes.front(), "EN");
    EXPECT_NE(std::find(codes.begin(), codes.end(), "FR"), codes.end());
    const Language* en = t.Find("EN");
    for (const Language& l : t.languages()) {
        SCOPED_TRACE(l.code);
        EXPECT_FALSE(l.flag.empty());
        EXPECT_EQ(l.texts.size(), en->texts.size());
        for (auto& [key, text] : en->texts)
            EXPECT_TRUE(l.texts.contains(key)) << key;
    }
    // The settings panel's labels exist.
    for (const char* key :
         {"SETTINGS", "SOUND_EFFECTS", "MUSIC", "VIBRATION", "LANGUAGE", "DATA_PRIVACY", "CLOSE"})
        EXPECT_TRUE(t.HasText(key)) << key;
    EXPECT_EQ(t.currentLanguage(), "EN");
    EXPECT_EQ(t.Translate("MUSIC"), "Music");
    ASSERT_TRUE(t.SetLanguage("FR"));
    EXPECT_EQ(t.Translate("MUSIC"), "Musique");
}

TEST_F(Translation, MissingTextFallsBackToEnglishThenToTheKey) {
    ASSERT_TRUE(t.LoadLanguage(R"({"code":"EN","texts":{"A":"a","B":"b"}})", "en"));
    ASSERT_TRUE(t.LoadLanguage(R"({"code":"DE","texts":{"A":"ä"}})", "de"));
    ASSERT_TRUE(t.SetLanguage("DE"));
    EXPECT_EQ(t.Translate("A"), "ä");
    EXPECT_EQ(t.Translate("B"), "b");
    EXPECT_EQ(t.Translate("C"), "C");
    EXPECT_EQ(t.Translate("C"), "C");
    int warnings = 0;
    for (auto& l : Debug::Lines())
        warnings += l.text.find("\"C\"") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "reported once";
}

TEST_F(Translation, NextLanguageWrapsAndAnnouncesTheChange) {
    t.LoadLanguage(R"({"code":"EN","texts":{}})", "en");
    t.LoadLanguage(R"({"code":"FR","texts":{}})", "fr");
    t.LoadLanguage(R"({"code":"ES","texts":{}})", "es");
    std::vector<std::string> changes;
    t.onLanguageChanged.AddListener([&](const std::string& c) { changes.push_back(c); });
    EXPECT_EQ(t.NextLanguage(), "FR");
    EXPECT_EQ(t.NextLanguage(), "ES");
    EXPECT_EQ(t.NextLanguage(), "EN");
    EXPECT_FALSE(t.SetLanguage("XX"));
    EXPECT_TRUE(t.SetLanguage("EN")); // already current: no announcement
    EXPECT_EQ(changes, (std::vector<std::string>{"FR", "ES", "EN"}));
}

TEST_F(Translation, BrokenFilesAreNamedAndSkipped) {
    struct Case {
        const char* text;
        const char* expect; // in the error line
    };
    const Case cases[] = {
        {"{\"code\":\"EN\",\n\"texts\":{\"A\":}}", "line 2"},
        {R"({"texts":{}})", "\"code\""},
        {R"({"code":"EN","texts":[]})", "\"texts\""},
        {R"([1,2])", "\"code\""},
        // a number beyond a double is not a syntax error, and is caught all the same
        {"{\"code\":\"EN\",\n\"texts\":{\"A\":\"a\"},\n\"n\": 1e400}", "Broken.json:3: broken JSON"}};
    for (const Case& c : cases) {
        Debug::ClearCapture();
        EXPECT_FALSE(t.LoadLanguage(c.text, "Localization/Broken.json")) << c.text;
        ASSERT_EQ(Debug::ErrorCount(), 1) << c.text;
        EXPECT_TRUE(Debug::Contains("Localization/Broken.json")) << c.text;
        EXPECT_TRUE(Debug::Contains(c.expect)) << c.text;
    }
    EXPECT_EQ(t.LanguageCount(), 0);
    EXPECT_EQ(t.LoadFolder("/nonexistent-dino-folder"), 0);
    EXPECT_TRUE(Debug::Contains("/nonexistent-dino-folder"));
}

} // namespace

namespace {

// Values go where the pattern puts them, in the language's own order; a place without a
// value, or anything that only looks like one, stays as written.
TEST(TranslationFormat, PutsValuesWhereThePatternSays) {
    struct Case {
        const char* pattern;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"LEVEL {0}", {"12"}, "LEVEL 12"},
        {"{1} / {0}", {"a", "b"}, "b / a"},
        {"{0}{0}", {"x"}, "xx"},
        {"Reward in {0} s", {}, "Reward in {0} s"},
        {"{2} left", {"a"}, "{2} left"},
        {"{x} {} {-1} {", {"a"}, "{x} {} {-1} {"},
        {"\u30ec\u30d9\u30eb {0}", {"3"}, "\u30ec\u30d9\u30eb 3"},
        {"{0}", {"{0}"}, "{0}"}, // a value is not read again as a pattern
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslationService::Format(c.pattern, c.args), c.expected) << c.pattern;
}

} // namespace
