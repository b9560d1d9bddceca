#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/platform/TranslationService.h"

using namespace engine;

namespace {

const std::string LOCALIZATION = std::string(DINO_CONTENT_DIR) + "/Localization";

class Translation : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps expected errors off the output and starts each test with an empty capture, since
        // the log is shared by all tests.
        Debug::SetPrinting(false);
        Debug::ClearCapture();
    }
    void TearDown() override { Debug::SetPrinting(true); }
    TranslationService t;
};

// The twelve languages are complete: each has every English key and no other, each pattern
// asks for the values English gives it, and each has its flag, named by its code, among the
// opponents' flags.
TEST_F(Translation, GameLanguagesAreCompleteWithEnglishFirst) {
    ASSERT_EQ(t.LoadFolder(LOCALIZATION), 12);
    EXPECT_EQ(Debug::ErrorCount(), 0);
    auto codes = t.LanguageCodes();
    EXPECT_EQ(codes.front(), "EN");
    for (const char* code : {"EN", "FR", "ES", "PT-BR", "DE", "IT", "RU", "TR", "ID", "JA", "KO", "ZH-HANS"})
        EXPECT_NE(t.Find(code), nullptr) << code;
    std::ifstream in(std::string(DINO_CONTENT_DIR) + "/Opponents/MultiplayerInfo.json");
    std::string opponents((std::istreambuf_iterator<char>(in)), {});
    const Language* en = t.Find("EN");
    for (const Language& l : t.languages()) {
        SCOPED_TRACE(l.code);
        EXPECT_NE(l.name, l.code) << "the language's own name";
        EXPECT_EQ(l.flag, "Flags/" + l.code);
        EXPECT_TRUE(std::filesystem::exists(std::string(DINO_GENERATED_DIR) + "/" + l.flag + ".png"));
        EXPECT_NE(opponents.find("\"" + l.flag + "\""), std::string::npos);
        for (auto& [key, text] : en->texts) {
            auto it = l.texts.find(key);
            if (it == l.texts.end()) {
                ADD_FAILURE() << "no text for " << key;
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << key;
            EXPECT_EQ(TranslationService::ValuesAsked(it->second), TranslationService::ValuesAsked(text))
                << key;
        }
        for (auto& [key, text] : l.texts)
            EXPECT_TRUE(en->texts.contains(key)) << key << " is not an English key";
    }
    EXPECT_EQ(t.Translate("MUSIC"), "Music");
    ASSERT_TRUE(t.SetLanguage("FR"));
    EXPECT_EQ(t.Translate("MUSIC"), "Musique");
}

TEST_F(Translation, MissingTextFallsBackToEnglishThenToTheKey) {
    ASSERT_TRUE(t.LoadLanguage(R"({"code":"EN","texts":{"A":"a","B":"b"}})", "en"));
    // DE lacks B on purpose, so looking it up has to fall back to the English text.
    ASSERT_TRUE(t.LoadLanguage(R"({"code":"DE","texts":{"A":"ä"}})", "de"));
    ASSERT_TRUE(t.SetLanguage("DE"));
    EXPECT_EQ(t.Translate("A"), "ä");
    EXPECT_EQ(t.Translate("B"), "b");
    EXPECT_EQ(t.Translate("C"), "C");
    // Repeated deliberately: the second miss must return the key again without a second warning.
    EXPECT_EQ(t.Translate("C"), "C");
    int warnings = 0;
    // Counts just the lines that quote "C", so other messages in the capture do not disturb the
    // result.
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
    // Starts from EN, the first one loaded, and goes on in load order: FR, ES, then back to EN.
    EXPECT_EQ(t.NextLanguage(), "FR");
    EXPECT_EQ(t.NextLanguage(), "ES");
    EXPECT_EQ(t.NextLanguage(), "EN");
    // An unknown code is refused and announces nothing, so it leaves no trace in the list of
    // changes.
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
        // Clears the capture for each case, so that the count of one error belongs to this text
        // alone.
        Debug::ClearCapture();
        EXPECT_FALSE(t.LoadLanguage(c.text, "Localization/Broken.json")) << c.text;
        ASSERT_EQ(Debug::ErrorCount(), 1) << c.text;
        EXPECT_TRUE(Debug::Contains("Localization/Broken.json")) << c.text;
        EXPECT_TRUE(Debug::Contains(c.expect)) << c.text;
    }
    // None of the broken texts may leave a partly loaded language behind, not even those with a
    // valid code.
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
        {"{\u00e9} {\u4e00}", {"a"}, "{\u00e9} {\u4e00}"},
        {"\u30ec\u30d9\u30eb {0}", {"3"}, "\u30ec\u30d9\u30eb 3"},
        {"{0}", {"{0}"}, "{0}"}, // a value is not read again as a pattern
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslationService::Format(c.pattern, c.args), c.expected) << c.pattern;
    for (auto [pattern, asked] : {std::pair<const char*, size_t>{"LEVEL", 0},
                                  {"{0} of {1}", 2},
                                  {"{1}", 2},
                                  {"{x} {}", 0},
                                  {"{12}", 13}})
        EXPECT_EQ(TranslationService::ValuesAsked(pattern), asked) << pattern;
}

} // namespace

namespace {

// The device's list of languages picks the first it names that the game has, in any of the
// forms devices write them; none of them means English stays.
TEST_F(Translation, TheDevicesLanguagePicksTheGamesLanguage) {
    ASSERT_EQ(t.LoadFolder(LOCALIZATION), 12);
    struct Case {
        std::vector<std::string> locales;
        const char* expected;
    };
    const Case cases[] = {
        {{"ja-JP"}, "JA"},
        {{"de_DE.UTF-8"}, "DE"},
        {{"pt-BR"}, "PT-BR"},
        {{"pt-PT", "en"}, "PT-BR"},
        {{"zh-Hans-CN"}, "ZH-HANS"},
        {{"zh-TW"}, "ZH-HANS"},
        {{"nl-NL", "tr-TR", "en-US"}, "TR"},
        {{"ko"}, "KO"},
        {{"nl-NL", "sv"}, ""},
        {{"", "C"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.MatchLocale(c.locales), c.expected) << ::testing::PrintToString(c.locales);
}

// A language whose glyphs are not there yet waits: English stays on screen until it can be
// drawn, and the language button's cycle goes on from the asked language.
TEST_F(Translation, ALanguageWithoutItsGlyphsWaitsAndEnglishStays) {
    ASSERT_EQ(t.LoadFolder(LOCALIZATION), 12);
    bool glyphsThere = false;
    t.canShow = [&](const std::string& code) { return code != "JA" || glyphsThere; };
    std::vector<std::string> changes;
    t.onLanguageChanged.AddListener([&](const std::string& code) { changes.push_back(code); });
    ASSERT_TRUE(t.SetLanguage("JA"));
    t.Poll();
    EXPECT_EQ(t.currentLanguage(), "EN");
    EXPECT_EQ(t.requestedLanguage(), "JA");
    EXPECT_EQ(t.Translate("MUSIC"), "Music");
    glyphsThere = true;
    t.Poll();
    EXPECT_EQ(t.currentLanguage(), "JA");
    EXPECT_EQ(changes, std::vector<std::string>{"JA"});
    // Asking again for a language that waits, then for one that does not, leaves no stale wait.
    glyphsThere = false;
    t.SetLanguage("EN");
    t.SetLanguage("JA");
    t.SetLanguage("DE");
    EXPECT_EQ(t.currentLanguage(), "DE");
    glyphsThere = true;
    t.Poll();
    EXPECT_EQ(t.currentLanguage(), "DE");
}

} // namespace
