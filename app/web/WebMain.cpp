// The browser build's entry point. The page owns the loop: main boots the game once (the
// save folder is already loaded from IndexedDB by then, see web/pre.js) and hands the
// browser one game frame per animation frame. The driver protocol is reachable from the page
// through dinoforge_driver when the page was opened with ?driver=1.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "app/GameApp.h"
#include "app/web/WebBench.h"
#include "app/web/WebDisplay.h"
#include "app/web/WebOptions.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/DeferredAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"

namespace {

std::unique_ptr<app::GameApp> g_game;
std::unique_ptr<app::Driver> g_driver;
app::web::WebDisplay g_display;

// Without a checkpoint thread the journal is folded here, between frames, once it holds a
// few commits: it stays small, and so does each copy of it to IndexedDB.
void FoldSaveJournal() {
    constexpr int FOLD_AT_FRAMES = 32;
    engine::KeyValueStore* store = engine::Prefs::Store();
    if (store && store->JournalFrames() >= FOLD_AT_FRAMES) store->Checkpoint();
}

void AnimationFrame() {
    if (g_game->quitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    g_display.BeforeFrame(*g_game);
    g_game->Frame();
    FoldSaveJournal();
    if (g_game->frame() == 1) EM_ASM(Module.dinoforgeFirstFrame && Module.dinoforgeFirstFrame());
}

// The page's answer to its request for persistent storage: true or false, null until known.
void DescribePersistentStorage(nlohmann::json& save) {
    // clang-format off
    int persisted = EM_ASM_INT({
        var p = Module.dinoforgePersisted;
        return p === true ? 1 : p === false ? 0 : -1;
    });
    // clang-format on
    save["persisted"] = persisted < 0 ? nlohmann::json() : nlohmann::json(persisted == 1);
}

} // namespace

app::GameApp* app::web::Game() {
    return g_game.get();
}

extern "C" {

// One driver line in, one answer line out (the text lives until the next call).
EMSCRIPTEN_KEEPALIVE const char* dinoforge_driver(const char* line) {
    static std::string answer;
    if (!g_driver) {
        answer =
            R"({"ok":false,"error":"the driver is off (open the page with ?driver=1) or the game has not booted"})";
        return answer.c_str();
    }
    answer = g_driver->HandleLine(line ? line : "");
    return answer.c_str();
}

// The player touched the page: the sound device opens now, inside the touch's handler, where
// every browser lets sound start. 1 once a device plays.
EMSCRIPTEN_KEEPALIVE int dinoforge_start_sound() {
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    auto* deferred = audio ? dynamic_cast<engine::DeferredAudioBackend*>(&audio->backend()) : nullptr;
    return deferred && deferred->OpenDevice() ? 1 : 0;
}

// The game's text for `key` in the player's language, empty when the game has none (the page
// then uses its own table). The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* dinoforge_text(const char* key) {
    static std::string text;
    const engine::TranslationService& t = engine::Services::Translation();
    text = key && t.HasText(key) ? t.Translate(key) : std::string();
    return text.c_str();
}

// The player's language (a code such as "EN"), for the page's own texts.
EMSCRIPTEN_KEEPALIVE const char* dinoforge_language() {
    return engine::Services::Translation().currentLanguage().c_str();
}

// Frames run since boot (-1 before), for the page's own checks.
EMSCRIPTEN_KEEPALIVE long dinoforge_frame() {
    return g_game ? g_game->frame() : -1;
}

} // extern "C"

int main() {
    app::Options options = app::web::OptionsFromPage();
    app::web::OfferHighQuality();
    g_game = std::make_unique<app::GameApp>(options);
    if (!g_game->Boot()) {
        engine::Debug::LogError("the game did not boot");
        EM_ASM(Module.dinoforgeBootFailed && Module.dinoforgeBootFailed());
        return 1;
    }
    g_display.BeforeFrame(*g_game); // the canvas at its density before the first frame
    if (app::web::DriverWanted()) {
        g_driver = std::make_unique<app::Driver>(*g_game);
        g_driver->describeSave = DescribePersistentStorage;
    }
    EM_ASM(Module.dinoforgeBooted && Module.dinoforgeBooted());
    // 0 fps: the browser's animation frames set the pace.
    emscripten_set_main_loop(AnimationFrame, 0, false);
    return 0;
}
