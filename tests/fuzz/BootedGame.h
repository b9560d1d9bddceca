#pragma once
// One headless game booted per fuzzing process (booting per input would be far too slow):
// the save folder is a fresh temporary one, the frame time fixed, the seed fixed.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameApp.h"
#include "engine/core/Log.h"

namespace fuzz {

inline app::GameApp& BootedGame() {
    static app::GameApp* game = [] {
        engine::Debug::SetPrinting(false); // the inputs are meant to be bad: keep stderr quiet
        char folder[] = "/tmp/dino_fuzz_XXXXXX";
        app::Options o;
        o.headless = true;
        o.driver = true;
        o.seed = 1;
        o.seedGiven = true;
        o.ads = "instant";
        o.dataDir = mkdtemp(folder) ? folder : "/tmp/dino_fuzz";
        auto* g = new app::GameApp(o); // lives until the process ends, as the game does
        if (!g->Boot()) std::abort();
        return g;
    }();
    return *game;
}

// A scratch folder for files an input is written to.
inline const std::filesystem::path& Scratch() {
    static std::filesystem::path dir = [] {
        char folder[] = "/tmp/dino_fuzz_files_XXXXXX";
        return std::filesystem::path(mkdtemp(folder) ? folder : "/tmp");
    }();
    return dir;
}

} // namespace fuzz
