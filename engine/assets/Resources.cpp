#include "engine/assets/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/assets/JsonFields.h"
#include "engine/assets/JsonText.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct State {
    std::vector<fs::path> roots;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> cache;
    std::set<std::string, std::less<>> failed; // reported once
};
State& S() {
    static State s;
    return s;
}

bool ReadText(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool SafeResourcePath(std::string_view path) {
    // Resource paths are relative and stay inside the content roots.
    if (path.empty() || path.front() == '/') return false;
    return path.find("..") == std::string_view::npos;
}
} // namespace

void Resources::SetRoots(std::vector<fs::path> roots) {
    S().roots = std::move(roots);
    ClearCache();
}

const std::vector<fs::path>& Resources::Roots() {
    return S().roots;
}

std::optional<fs::path> Resources::FindFile(std::string_view path,
                                            std::initializer_list<const char*> extensions) {
    if (!SafeResourcePath(path)) return std::nullopt;
    for (const fs::path& root : S().roots)
        for (const char* ext : extensions) {
            fs::path p = root / (std::string(path) + ext);
            std::error_code ec;
            if (fs::is_regular_file(p, ec)) return p;
        }
    return std::nullopt;
}

std::vector<std::string> Resources::ListFolder(std::string_view folder,
                                               std::initializer_list<const char*> extensions) {
    std::set<std::string> names;
    if (!folder.empty() && !SafeResourcePath(folder)) return {};
    for (const fs::path& root : S().roots) {
        std::error_code ec;
        fs::path dir = root / folder;
        if (!fs::is_directory(dir, ec)) continue;
        for (auto& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (std::none_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; }))
                continue;
            std::string base = entry.path().stem().string();
            names.insert(folder.empty() ? base : std::string(folder) + "/" + base);
        }
    }
    return {names.begin(), names.end()};
}

const Template* Resources::LoadTemplate(std::string_view path) {
    State& s = S();
    if (auto it = s.cache.find(path); it != s.cache.end()) return it->second.get();
    auto file = FindFile(path, {".json"});
    if (!file) {
        if (s.failed.insert(std::string(path)).second)
            Debug::LogError("[Resources] template '" + std::string(path) + "' not found");
        return nullptr;
    }
    auto t = std::make_unique<Template>();
    t->path = std::string(path);
    t->file = file->string();
    if (!ReadText(*file, t->text)) {
        Debug::LogError("[Resources] cannot read " + t->file);
        return nullptr;
    }
    std::string error;
    if (!ParseJson(t->text, t->root, t->file, &error)) {
        if (s.failed.insert(std::string(path)).second) Debug::LogError(error);
        return nullptr;
    }
    if (!t->root.is_object()) {
        Debug::LogError(t->file + ":1: a template must be a JSON object");
        return nullptr;
    }
    const Template* raw = t.get();
    s.cache[std::string(path)] = std::move(t);
    return raw;
}

bool Resources::LoadDataInto(std::string_view path, StructAdapter& out) {
    const Template* t = LoadTemplate(path);
    if (!t) return false;
    LoadContext ctx{t->file, &t->text};
    JsonReadVisitor v(t->root, "", ctx, nullptr, nullptr, "data '" + t->path + "'");
    out.Describe(v);
    v.ReportUnused({"$schema"});
    return ctx.errors == 0;
}

void Resources::ClearCache() {
    S().cache.clear();
    S().failed.clear();
}

} // namespace engine
