// Any text as a template file: loading and instantiating it must report and carry on.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "BootedGame.h"
#include "engine/assets/Resources.h"
#include "engine/core/World.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::GameApp& game = fuzz::BootedGame();
    static const bool rooted = [] {
        fs::create_directories(fuzz::Scratch() / "Fuzz");
        std::vector<fs::path> roots{fuzz::Scratch()};
        for (const fs::path& r : engine::Resources::Roots())
            roots.push_back(r);
        engine::Resources::SetRoots(roots); // the real content stays reachable for nested templates
        return true;
    }();
    (void)rooted;
    std::ofstream(fuzz::Scratch() / "Fuzz" / "Input.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    engine::Resources::ClearCache();
    if (engine::GameObject* go = engine::InstantiateTemplate("Fuzz/Input")) engine::DestroyImmediate(go);
    game.world().Frame(1.f / 60.f); // deferred destructions and anything the input scheduled
    engine::Debug::ClearCapture();
    return 0;
}
