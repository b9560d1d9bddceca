// Opponent nicknames and flags: the nickname table, fair draws, and the user's own flag.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "VisualsFixture.h"
#include "game/opponents/MultiplayerInfo.h"
#include "game/services/MVDataManager.h"

namespace visualstest {
namespace {

using Morvane::MultiplayerInfo;

class MultiplayerInfoTest : public VisualsFixture {
protected:
    void SetUp() override {
        VisualsFixture::SetUp();
        // The instance is shared by the whole process, so one left by an earlier test has to be
        // forgotten before a new one is made.
        MultiplayerInfo::ResetInstance();
    }
    MultiplayerInfo* Info(std::vector<std::string> flags) {
        nlohmann::json paths = nlohmann::json::array();
        for (auto& f : flags)
            paths.push_back(f);
        return Add<MultiplayerInfo>(Make("Info"), {{"_sprites", paths}});
    }
};

// Whether a UTF-8 text holds a code point in [lo, hi].
bool HasCodePointIn(const std::string& s, char32_t lo, char32_t hi) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: below 0x80 it is one byte, below 0xE0
        // two, below 0xF0 three, otherwise four. This relies on well-formed UTF-8, where a
        // sequence never starts with a continuation byte.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. The bytes E3 81 82 start as 3, become 0xC1 and end as 0x3042, which is in the kana
        // range.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        // The second condition stops a sequence cut short at the end of the text from reading past
        // it.
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k)
            cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
        if (cp >= lo && cp <= hi) return true;
        i += size_t(n);
    }
    return false;
}

TEST_F(MultiplayerInfoTest, TableHasItsSizeItsOpeningAndOneDuplicate) {
    const auto& t = MultiplayerInfo::Pseudos();
    ASSERT_EQ(t.size(), 375u);
    EXPECT_EQ(t[0], "Skull");
    EXPECT_EQ(t[41], "ToT");
    EXPECT_EQ(t[46], "Emma01");
    // "Player209" at entries 346 and 350 (counting from 1), and no other name twice.
    EXPECT_EQ(t[345], "Player209");
    EXPECT_EQ(t[349], "Player209");
    std::map<std::string, int> counts;
    for (auto& name : t)
        ++counts[name];
    // One name fewer than there are entries means exactly one repetition, and the next check says
    // which name it is.
    EXPECT_EQ(counts.size(), 374u);
    EXPECT_EQ(counts["Player209"], 2);
    // The block of nineteen "Player" + three digits holds both.
    auto isPlayer = [](const std::string& s) {
        return s.size() == 9 && s.rfind("Player", 0) == 0 && std::all_of(s.begin() + 6, s.end(), ::isdigit);
    };
    EXPECT_EQ(std::count_if(t.begin(), t.end(), isPlayer), 19);
    auto first = std::find_if(t.begin(), t.end(), isPlayer);
    // There are nineteen matches in the table, and the nineteen entries from the first match on
    // all match, so they stand together with nothing in between.
    EXPECT_TRUE(std::all_of(first, first + 19, isPlayer));
    for (auto& name : t)
        EXPECT_FALSE(name.empty());
}

TEST_F(MultiplayerInfoTest, AnUnreadableTableIsEmptyAndNamedAndDrawsNoName) {
    // Earlier log lines are dropped so that the error found below can only come from this read. A
    // missing table gives an empty list and an error with its path, not a failure.
    engine::Debug::ClearCapture();
    EXPECT_TRUE(MultiplayerInfo::ReadPseudos("Data/NoSuchNicknames").empty());
    const auto& lines = engine::Debug::Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const engine::LogLine& l) {
        return l.level == engine::LogLevel::Error && l.text.find("Data/NoSuchNicknames") != std::string::npos;
    }));
}

TEST_F(MultiplayerInfoTest, TableHoldsEveryScript) {
    struct Script {
        const char* name;
        char32_t lo, hi;
    };
    for (Script s : {Script{"Chinese", 0x4E00, 0x9FFF}, Script{"Japanese kana", 0x3040, 0x30FF},
                     Script{"Cyrillic", 0x0400, 0x04FF}, Script{"Hangul", 0xAC00, 0xD7A3}}) {
        const auto& t = MultiplayerInfo::Pseudos();
        // One matching code point in one name is enough for a script to count as present.
        EXPECT_TRUE(std::any_of(t.begin(), t.end(), [&](auto& n) { return HasCodePointIn(n, s.lo, s.hi); }))
            << s.name;
    }
}

TEST_F(MultiplayerInfoTest, PseudosAreDrawnOverTheWholeTableTheDuplicateTwiceAsOften) {
    MultiplayerInfo* info = Info({});
    const auto& t = MultiplayerInfo::Pseudos();
    std::map<std::string, int> counts;
    // Entries are drawn with equal chance, not names, so 75,000 draws over 375 entries give 200
    // each, and a name with two entries gets 400. The margins of 60 and 80 are about four
    // deviations wide.
    const int draws = 375 * 200;
    for (int i = 0; i < draws; ++i)
        ++counts[info->GetRandomPseudo()];
    // A draw that could never reach the first or the last entry would leave 373 names here, as
    // neither of them is the duplicate.
    EXPECT_EQ(counts.size(), 374u) << "every entry, the first and the last included, can come up";
    EXPECT_GT(counts[t.front()], 0);
    EXPECT_GT(counts[t.back()], 0);
    // Expected 200 draws per entry and 400 for the duplicate (deviation about 14 and 20).
    EXPECT_NEAR(counts["Player209"], 400, 80);
    EXPECT_NEAR(counts["Skull"], 200, 60);
}

TEST_F(MultiplayerInfoTest, FlagForALanguage) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        std::string language;
        std::string expected;
    };
    // The order of the rules is: the first flag whose whole name equals the code, then the third
    // flag, then the first when there are fewer than three, and an empty path when there are none.
    const Case cases[] = {
        {"the flag named after the code", {"Flags/FR", "Flags/DE", "Flags/ES", "Flags/EN"}, "EN", "Flags/EN"},
        {"the first of two with that name", {"Flags/FR", "Other/EN", "Flags/EN"}, "EN", "Other/EN"},
        {"names match whole, not by prefix", {"Flags/ENG", "Flags/DE", "Flags/ES"}, "EN", "Flags/ES"},
        {"no match: the third flag", {"Flags/FR", "Flags/DE", "Flags/ES", "Flags/IT"}, "XX", "Flags/ES"},
        {"no match and fewer than three: the first", {"Flags/FR", "Flags/DE"}, "XX", "Flags/FR"},
        {"no flags at all", {}, "EN", ""},
    };
    for (const Case& c : cases) {
        MultiplayerInfo::ResetInstance();
        MultiplayerInfo* info = Info(c.flags);
        EXPECT_EQ(info->GetFlagFor(c.language).path, c.expected) << c.what;
        // The object is removed at once, so the next case does not find this one's flags still in
        // the world.
        engine::DestroyImmediate(info->gameObject());
    }
}

TEST_F(MultiplayerInfoTest, PlayerFlagFollowsTheLanguageSetting) {
    std::vector<std::string> flags{"Flags/FR", "Flags/EN", "Flags/DE", "Flags/JA"};
    // No settings store: English.
    EXPECT_EQ(Info(flags)->GetPlayerFlag().path, "Flags/EN");
    MultiplayerInfo::ResetInstance();

    ASSERT_NE(engine::InstantiateTemplate("MVManager"), nullptr);
    ASSERT_TRUE(Morvane::MVManager::instance);
    Morvane::MVDataManager* data = Morvane::MVManager::instance->GetDataManager();
    ASSERT_NE(data, nullptr);
    MultiplayerInfo* info = Info(flags);
    // The language is set after the component exists, so the flag has to follow the setting at the
    // time of the call and cannot be fixed at creation.
    data->SetLanguage("JA");
    EXPECT_EQ(info->GetPlayerFlag().path, "Flags/JA");
    // No flag in the list is named PT, so the fallback applies and gives the third one.
    data->SetLanguage("PT");
    EXPECT_EQ(info->GetPlayerFlag().path, "Flags/DE");
}

TEST_F(MultiplayerInfoTest, RandomFlagsCoverTheListAndNoneGivesEmpty) {
    MultiplayerInfo* info = Info({"Flags/FR", "Flags/EN", "Flags/DE"});
    std::map<std::string, int> counts;
    for (int i = 0; i < 3000; ++i)
        ++counts[info->GetRandomFlag().path];
    ASSERT_EQ(counts.size(), 3u);
    // With 3000 draws over three flags each is expected 1000 times, with a deviation of about 26,
    // so a fair draw stays well inside the margin of 150.
    for (auto& [flag, n] : counts)
        EXPECT_NEAR(n, 1000, 150) << flag;

    MultiplayerInfo::ResetInstance();
    EXPECT_TRUE(Info({})->GetRandomFlag().empty());
}

// Two capital letters, and for some a region or script after a dash ("PT-BR", "ZH-HANS").
bool IsLanguageCode(const std::string& s) {
    auto caps = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (s[i] < 'A' || s[i] > 'Z') return false;
        return true;
    };
    if (s.size() == 2) return caps(0, 2);
    return s.size() >= 5 && s.size() <= 7 && s[2] == '-' && caps(0, 2) && caps(3, s.size());
}

TEST_F(MultiplayerInfoTest, SceneTemplateFlagsAreDrawnAndNamedByLanguage) {
    engine::GameObject* go = engine::InstantiateTemplate("Opponents/MultiplayerInfo");
    ASSERT_NE(go, nullptr);
    auto* info = go->GetComponent<MultiplayerInfo>();
    ASSERT_NE(info, nullptr);
    ASSERT_GE(info->sprites().size(), 3u);
    std::set<std::string> names;
    for (const engine::AssetPath& flag : info->sprites()) {
        EXPECT_TRUE(engine::Resources::FindFile(flag.path, {".png"}).has_value())
            << flag.path << " is not drawn";
        std::string name = MultiplayerInfo::FlagName(flag);
        // A language code: two letters, and a region or script for some ("PT-BR", "ZH-HANS").
        EXPECT_TRUE(IsLanguageCode(name)) << flag.path;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
    }
    EXPECT_EQ(info->GetFlagFor("EN").path, "Flags/EN");
    // An unknown language falls back to the third flag: English, the widest understood.
    EXPECT_EQ(info->GetFlagFor("XX").path, "Flags/EN");
    EXPECT_EQ(engine::Debug::ErrorCount(), 0);
}

} // namespace
} // namespace visualstest
