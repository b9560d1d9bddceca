#pragma once
// Prefs: the game's view of the persistent key-value store, as a static facade so game code
// needs no pointer. It forwards to the KeyValueStore set with SetStore (the save file, or an
// in-memory store in tests). Reads of a kind that does not match the entry's kind return the
// default, like the editor engine's player prefs.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/store/SaveStatus.h"

namespace engine {

class KeyValueStore;

class Prefs {
public:
    static void SetStore(KeyValueStore* store);
    static KeyValueStore* Store();

    static int GetInt(const std::string& key, int def = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float def = 0.f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Sets a damaged entry aside (kept in the file, read as absent).
    static void SetAside(const std::string& key, const std::string& reason);
    // Writes pending changes to disk now.
    static void Save();
    // Every entry by stored key, with its JSON type by kind (the driver's "prefs").
    static nlohmann::json AllAsJson();
    // Whether writes reach the save, and why not (shown to the player).
    static SaveStatus Status();
    // The status as the page and the driver read it: saving, reason, pending, readOnly, detail.
    static nlohmann::json StatusAsJson();
    // Retries a save that cannot be written and reads other copies' writes (once a frame).
    static void Tick();
};

} // namespace engine
