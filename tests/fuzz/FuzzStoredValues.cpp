// Any stored entry under the progress keys: typed reads log and fall back, never throw.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/flow/DataManager.h"

// Stores one entry of a chosen kind under three keys, then reads them back through the data
// manager both as the expected types and as mismatched ones. The in-memory store is installed in
// the preferences before the data manager is built, and both last for the whole process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::KeyValueStore* store = [] {
        engine::Debug::SetPrinting(false);
        auto* s = new engine::KeyValueStore();
        s->Open(engine::KeyValueStore::MEMORY);
        engine::Prefs::SetStore(s);
        return s;
    }();
    static Morvane::DataManager data_manager;
    if (size == 0) return 0;
    // The first byte picks the entry's kind, the rest is its content.
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The store outlives each input, so it is emptied first and a result depends on the current
    // bytes alone.
    store->DeleteAll();
    for (const char* key : {"UNLOCKEDLIST1", "LEVEL1", "ALLHEADS1"}) {
        switch (data[0] % 3) {
        case 0:
            store->SetString(key, text);
            break;
        case 1:
            // The length gives small numbers on both sides of zero: no content stores -4, four
            // bytes 0, ten bytes 6.
            store->SetInt(key, int(text.size()) - 4);
            break;
        default:
            store->SetFloat(key, float(text.size()) / 3.f);
            break;
        }
    }
    Morvane::DataManager& dm = data_manager;
    (void)dm.GetUnlocks();
    dm.AddUnlock(7);
    (void)dm.GetLevel();
    (void)dm.AllHeadsUnlocked();
    (void)dm.GetObject<std::map<std::string, int>>("UNLOCKEDLIST", "{}");
    (void)dm.GetArray<std::string>("UNLOCKEDLIST");
    (void)dm.GetArray<float>("UNLOCKEDLIST");
    (void)dm.GetObject<std::vector<std::vector<int>>>("UNLOCKEDLIST", "[]");
    engine::Debug::ClearCapture();
    return 0;
}
