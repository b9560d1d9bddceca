// Templates name texts by key: a Text in a template holds no words (only digits and symbols,
// or nothing), and every key its MvTranslatedText names is in the English table with as many
// values as its pattern asks for. Words written straight into a template would stay English
// in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/TranslationService.h"
#include "engine/ui/Font.h"

namespace fs = std::filesystem;

namespace {

const fs::path CONTENT = DINO_CONTENT_DIR;
// Data records, not object templates.
const char* DATA_FOLDERS[] = {"Animators", "Data", "Config", "Localization", "Materials", "Models"};

bool IsLetter(uint32_t cp) {
    if (cp < 0x80) return std::isalpha(int(cp)) != 0;
    if (cp == 0xD7 || cp == 0xF7) return false;    // multiplication and division signs
    if (cp >= 0x2000 && cp < 0x3000) return false; // punctuation, arrows, shapes, dingbats
    if (cp >= 0xE000 && cp < 0xF900) return false; // private use
    return cp >= 0xC0 && cp != 0xFFFD;
}

bool HasWords(const std::string& text) {
    for (uint32_t cp : engine::DecodeUtf8(text))
        if (IsLetter(cp)) return true;
    return false;
}

struct Finding {
    std::string where, what;
};

void Walk(const nlohmann::json& node, const std::string& file, const nlohmann::json& english,
          std::vector<Finding>& out) {
    if (node.is_array()) {
        for (const auto& v : node)
            Walk(v, file, english, out);
        return;
    }
    if (!node.is_object()) return;
    std::string where = file + " " + node.value("name", std::string("?"));
    if (node.contains("components") && node["components"].is_array()) {
        for (const auto& c : node["components"]) {
            if (!c.is_object()) continue;
            std::string type = c.value("type", "");
            if (type == "Text" && HasWords(c.value("text", "")))
                out.push_back({where, "words in the template: \"" + c.value("text", "") + "\""});
            if (type != "MvTranslatedText") continue;
            std::string key = c.value("key", "");
            if (!english.contains(key)) {
                out.push_back({where, "key \"" + key + "\" is not in EN.json"});
                continue;
            }
            size_t given = c.contains("args") ? c["args"].size() : 0;
            if (engine::TranslationService::ValuesAsked(english[key].get<std::string>()) > given)
                out.push_back({where, "key \"" + key + "\" needs more args than the " +
                                          std::to_string(given) + " given"});
        }
    }
    for (const auto& [name, v] : node.items())
        Walk(v, file, english, out);
}

std::vector<Finding> Check(const nlohmann::json& root, const std::string& file,
                           const nlohmann::json& english) {
    std::vector<Finding> out;
    Walk(root, file, english, out);
    return out;
}

nlohmann::json EnglishTexts() {
    std::ifstream in(CONTENT / "Localization" / "EN.json");
    return nlohmann::json::parse(in)["texts"];
}

TEST(TextKeys, EveryTemplateTextIsAKeyOfTheTable) {
    nlohmann::json english = EnglishTexts();
    int templates = 0;
    for (auto& e : fs::recursive_directory_iterator(CONTENT)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::string rel = fs::relative(e.path(), CONTENT).generic_string();
        bool data = false;
        for (const char* f : DATA_FOLDERS)
            data |= rel.rfind(std::string(f) + "/", 0) == 0;
        if (data) continue;
        std::ifstream in(e.path());
        nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(root.is_discarded()) << rel;
        ++templates;
        for (const Finding& f : Check(root, rel, english))
            ADD_FAILURE() << f.where << ": " << f.what;
    }
    EXPECT_GT(templates, 10) << "the content folder was not found";
}

// The check itself: words are caught, digits and symbols pass, keys and their values are checked.
TEST(TextKeys, TheCheckTellsWordsAndBadKeysFromNumbersAndSymbols) {
    nlohmann::json english = {{"PLAY", "PLAY"}, {"LEVEL", "LEVEL {0}"}, {"OF", "{0} of {1}"}};
    auto text = [](const std::string& t) { return nlohmann::json{{"type", "Text"}, {"text", t}}; };
    auto key = [](const std::string& k, nlohmann::json args = nullptr) {
        nlohmann::json c{{"type", "MvTranslatedText"}, {"key", k}};
        if (!args.is_null()) c["args"] = args;
        return c;
    };
    struct Case {
        nlohmann::json component;
        bool flagged;
    };
    const Case cases[] = {
        {text(""), false},
        {text("0/0"), false},
        {text("75%"), false},
        {text("\u00d7"), false},
        {text("< >"), false},
        {text("\u25b6 12"), false},
        {text("PLAY"), true},
        {text("x2"), true},
        {text("Réglages"), true},
        {text("\u8bbe\u7f6e"), true},
        {text("\u041c\u0443\u0437\u044b\u043a\u0430"), true},
        {key("PLAY"), false},
        {key("NOPE"), true},
        {key("LEVEL"), true},
        {key("LEVEL", {"3"}), false},
        {key("OF", {"1"}), true},
    };
    for (const Case& c : cases) {
        // Nested a level down, as templates nest their widgets.
        nlohmann::json root{{"name", "Root"},
                            {"children", {{{"name", "Label"}, {"components", {c.component}}}}}};
        EXPECT_EQ(Check(root, "t.json", english).size(), c.flagged ? 1u : 0u) << c.component.dump();
    }
}

} // namespace
