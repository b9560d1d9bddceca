#include "engine/store/Prefs.h"

#include <nlohmann/json.hpp>

#include "engine/store/KeyValueStore.h"

namespace engine {

namespace {
KeyValueStore* g_store = nullptr;

// Until the game sets its save file, values live in a store in memory, so code that runs
// before (or without, in tests) a save file still reads back what it wrote.
KeyValueStore& Current() {
    static KeyValueStore fallback;
    return g_store ? *g_store : fallback;
}
} // namespace

void Prefs::SetStore(KeyValueStore* store) {
    g_store = store;
}
KeyValueStore* Prefs::Store() {
    return &Current();
}

int Prefs::GetInt(const std::string& key, int def) {
    return Current().GetInt(key, def);
}
void Prefs::SetInt(const std::string& key, int value) {
    Current().SetInt(key, value);
}
float Prefs::GetFloat(const std::string& key, float def) {
    return Current().GetFloat(key, def);
}
void Prefs::SetFloat(const std::string& key, float value) {
    Current().SetFloat(key, value);
}
std::string Prefs::GetString(const std::string& key, const std::string& def) {
    return Current().GetString(key, def);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    Current().SetString(key, value);
}
bool Prefs::HasKey(const std::string& key) {
    return Current().HasKey(key);
}
void Prefs::DeleteKey(const std::string& key) {
    Current().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Current().DeleteAll();
}
void Prefs::SetAside(const std::string& key, const std::string& reason) {
    Current().SetAside(key, reason);
}
void Prefs::Save() {
    Current().Flush();
}
nlohmann::json Prefs::AllAsJson() {
    return Current().AllAsJson();
}
SaveStatus Prefs::Status() {
    return Current().status();
}
nlohmann::json Prefs::StatusAsJson() {
    SaveStatus s = Status();
    return {{"saving", s.saving},   {"reason", SaveProblemCode(s.problem)},
            {"pending", s.pending}, {"readOnly", s.readOnly},
            {"retryMs", s.retryMs}, {"detail", s.detail}};
}
void Prefs::Tick() {
    Current().Tick();
}

} // namespace engine
