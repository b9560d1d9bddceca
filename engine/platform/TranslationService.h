#pragma once
// TranslationService: the game's texts per language, loaded from one JSON file per language
// in a folder (content/Localization):
//   {"code": "FR", "name": "Français", "flag": "Flags/FR", "texts": {"SETTINGS": "Réglages"}}
// Translate falls back to the default language, then to the key itself, so a missing text
// shows something readable and is reported once. A text may be a pattern: "{0}", "{1}"...
// stand for the values the caller gives (a number, a name), in the order the language needs.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"

namespace engine {

struct Language {
    std::string code, name, flag;
    std::map<std::string, std::string> texts; // key -> text
};

class TranslationService final : public Subsystem {
public:
    static constexpr const char* DEFAULT_LANGUAGE = "EN";

    // Loads every *.json file of `folder` (sorted by name, the default language first).
    // Broken files are reported with their name and line and skipped. Returns the count loaded.
    int LoadFolder(const std::string& folder);
    // Adds or replaces one language from JSON text; `source` names it in error messages.
    bool LoadLanguage(const std::string& jsonText, const std::string& source);

    const std::vector<Language>& languages() const { return _languages; }
    std::vector<std::string> LanguageCodes() const;
    int LanguageCount() const { return int(_languages.size()); }

    const std::string& currentLanguage() const { return _current; }
    // The language last asked for: the current one, or one waiting for its glyphs.
    const std::string& requestedLanguage() const { return _requested; }
    // False (and nothing changes) for a language that is not loaded. A language that cannot
    // be shown yet (canShow says no) waits: the current one stays until it can.
    bool SetLanguage(const std::string& code);
    // The next loaded language after the requested one, wrapping around; returns its code.
    std::string NextLanguage();
    // Whether a language's texts can be drawn now (its glyphs are there); null = always.
    std::function<bool(const std::string& code)> canShow;
    // Switches to the waiting language once it can be shown (every frame, and when its
    // glyphs arrive).
    void Poll();
    void PreFrame() override { Poll(); }

    // The loaded language the first of `locales` that names one asks for ("ja-JP", "pt_BR",
    // "zh-Hans-CN" as the device lists them), or "" when none does.
    std::string MatchLocale(const std::vector<std::string>& locales) const;
    const Language* Find(const std::string& code) const;

    std::string Translate(const std::string& key) const;
    std::string Translate(const std::string& key, const std::vector<std::string>& args) const;
    // Puts args[i] where the pattern says "{i}"; a place without a value stays as written.
    static std::string Format(const std::string& pattern, const std::vector<std::string>& args);
    // How many values a pattern asks for: its highest "{n}" plus one.
    static size_t ValuesAsked(const std::string& pattern);
    bool HasText(const std::string& key) const;

    Event<const std::string&> onLanguageChanged;

private:
    std::vector<Language> _languages;
    std::string _current = DEFAULT_LANGUAGE, _requested = DEFAULT_LANGUAGE;
    mutable std::set<std::string> _reportedMissing;
};

} // namespace engine
