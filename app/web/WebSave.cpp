// The save as the page sees it: it merges another tab's copy of the save into this one, reopens
// the save after replacing the folder, turns saving off and on for reasons only it can see
// (its storage failed, another tab writes), and reads why saving is off. Each tab keeps its own
// copy of the save folder in memory, so these are how tabs keep one another's progress.
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"

extern "C" {

// Merges every entry of the save file at `path` (read only) into this tab's save by each key's
// rule; 1 when it did, 0 when the file cannot be read (nothing changes then).
EMSCRIPTEN_KEEPALIVE int dinoforge_save_merge_from(const char* path) {
    return path && engine::Prefs::Store()->MergeFrom(path) ? 1 : 0;
}

// Opens the save again after the page replaced the folder's files; waiting writes stay.
EMSCRIPTEN_KEEPALIVE void dinoforge_save_reload() {
    engine::Prefs::Store()->Reload();
}

// Saving off for `reason` ("browser_storage", "another_tab"): writes wait in memory.
EMSCRIPTEN_KEEPALIVE void dinoforge_save_block(const char* reason) {
    engine::SaveProblem p = engine::SaveProblemFromCode(reason ? reason : "");
    engine::Prefs::Store()->Block(p == engine::SaveProblem::None ? engine::SaveProblem::BrowserStorage : p,
                                  "set by the page");
}

EMSCRIPTEN_KEEPALIVE void dinoforge_save_unblock() {
    engine::Prefs::Store()->Unblock();
}

// {"saving":..,"reason":..,"pending":..,"readOnly":..,"retryMs":..,"detail":..} (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* dinoforge_save_status() {
    static std::string answer;
    answer = engine::Prefs::StatusAsJson().dump();
    return answer.c_str();
}

} // extern "C"
