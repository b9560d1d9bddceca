#include "engine/platform/TranslationService.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// An absent field or one of another type gives an empty string instead of throwing. On a value
// that is not an object find returns end(), so LoadLanguage can read fields before it checks the
// shape.
std::string StringField(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}
} // namespace

int TranslationService::LoadFolder(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Debug::LogError("[Translation] no language folder '" + folder + "'");
        return 0;
    }
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const fs::path& f : files) {
        std::ifstream in(f);
        std::stringstream text;
        text << in.rdbuf();
        loaded += LoadLanguage(text.str(), f.string());
    }
    // The default language leads the list (the settings button cycles from it).
    std::stable_partition(_languages.begin(), _languages.end(),
                          [](const Language& l) { return l.code == DEFAULT_LANGUAGE; });
    if (!Find(_current) && !_languages.empty()) _current = _requested = _languages.front().code;
    return loaded;
}

bool TranslationService::LoadLanguage(const std::string& jsonText, const std::string& source) {
    nlohmann::json j;
    std::string error;
    if (!ParseJson(jsonText, j, source, &error)) {
        Debug::LogError("[Translation] " + error);
        return false;
    }
    Language lang{StringField(j, "code"), StringField(j, "name"), StringField(j, "flag"), {}};
    if (!j.is_object() || lang.code.empty() || !j.contains("texts") || !j["texts"].is_object()) {
        Debug::LogError("[Translation] " + source + ": needs a \"code\" string and a \"texts\" object");
        return false;
    }
    // A text that is not a string costs only its own key; the rest of the language still loads.
    for (auto& [key, value] : j["texts"].items()) {
        if (value.is_string())
            lang.texts[key] = value.get<std::string>();
        else
            Debug::LogError("[Translation] " + source + ": text \"" + key + "\" is not a string");
    }
    if (lang.name.empty()) lang.name = lang.code;
    // A known code is replaced in place and keeps its position. A new one may reallocate the
    // vector, so pointers from Find must not be held across a load.
    auto it =
        std::find_if(_languages.begin(), _languages.end(), [&](auto& l) { return l.code == lang.code; });
    if (it != _languages.end())
        *it = std::move(lang);
    else
        _languages.push_back(std::move(lang));
    return true;
}

std::vector<std::string> TranslationService::LanguageCodes() const {
    std::vector<std::string> codes;
    for (const Language& l : _languages)
        codes.push_back(l.code);
    return codes;
}

const Language* TranslationService::Find(const std::string& code) const {
    for (const Language& l : _languages)
        if (l.code == code) return &l;
    return nullptr;
}

bool TranslationService::SetLanguage(const std::string& code) {
    if (!Find(code)) return false;
    _requested = code;
    Poll();
    return true;
}

void TranslationService::Poll() {
    if (_requested == _current || (canShow && !canShow(_requested))) return;
    _current = _requested;
    onLanguageChanged.Invoke(_current);
}

std::string TranslationService::NextLanguage() {
    if (_languages.empty()) return _requested;
    size_t i = 0;
    while (i < _languages.size() && _languages[i].code != _requested)
        ++i;
    SetLanguage(_languages[(i + 1) % _languages.size()].code);
    return _requested;
}

namespace {
std::string Upper(std::string s) {
    for (char& c : s)
        c = c == '_' ? '-' : char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string Primary(const std::string& tag) {
    return tag.substr(0, tag.find('-'));
}
} // namespace

std::string TranslationService::MatchLocale(const std::vector<std::string>& locales) const {
    for (const std::string& locale : locales) {
        std::string tag = Upper(locale.substr(0, locale.find('.'))); // "de_DE.UTF-8"
        if (tag.empty()) continue;
        if (Find(tag)) return tag;
        // Otherwise the language itself ("ja-JP" is JA), or a loaded form of it ("pt" is
        // PT-BR; every Chinese is read in the one Chinese there is).
        std::string primary = Primary(tag);
        if (Find(primary)) return primary;
        for (const Language& l : _languages)
            if (Primary(l.code) == primary) return l.code;
    }
    return "";
}

// Checks the current language alone, so it can be false for a key that Translate still finds in
// the default language.
bool TranslationService::HasText(const std::string& key) const {
    const Language* l = Find(_current);
    return l && l->texts.contains(key);
}

std::string TranslationService::Translate(const std::string& key) const {
    for (const std::string& code : {_current, std::string(DEFAULT_LANGUAGE)})
        if (const Language* l = Find(code); l && l->texts.contains(key)) return l->texts.at(key);
    // insert reports true only the first time a key is added, which limits the warning to one per
    // key, whatever the language.
    if (_reportedMissing.insert(key).second) Debug::LogWarning("[Translation] no text for \"" + key + "\"");
    return key;
}

std::string TranslationService::Translate(const std::string& key,
                                          const std::vector<std::string>& args) const {
    return Format(Translate(key), args);
}

namespace {
// The number in "{n}" at `open` (and where it closes), or -1 when none stands there.
long PlaceAt(const std::string& pattern, size_t open, size_t* close) {
    if (pattern[open] != '{') return -1;
    size_t end = pattern.find('}', open);
    if (end == std::string::npos || end == open + 1 || end - open > 3) return -1;
    long n = 0;
    for (size_t i = open + 1; i < end; ++i) {
        if (pattern[i] < '0' || pattern[i] > '9') return -1;
        n = n * 10 + (pattern[i] - '0');
    }
    *close = end;
    return n;
}
} // namespace

std::string TranslationService::Format(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        size_t close = 0;
        long n = PlaceAt(pattern, i, &close);
        if (n >= 0 && size_t(n) < args.size()) {
            out += args[size_t(n)];
            i = close + 1;
            continue;
        }
        out += pattern[i++];
    }
    return out;
}

size_t TranslationService::ValuesAsked(const std::string& pattern) {
    size_t asked = 0, close = 0;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (long n = PlaceAt(pattern, i, &close); n >= 0) asked = std::max(asked, size_t(n) + 1);
    return asked;
}

} // namespace engine
