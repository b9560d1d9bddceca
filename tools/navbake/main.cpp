// navbake: bakes the navigation mesh of every level at build time, so the game loads it
// instead of running Recast while the player waits.
//
//   navbake <content folder> <output resource root>
//
// Each template under Maps/ is instantiated the way the game's bake-ahead does it (under an
// inactive holder: no component wakes, the colliders keep their template placement), so the
// geometry read here is the geometry the game reads, and each of its NavMeshSurfaces writes
// <output>/NavMeshes/<key>.nav. Exit status 1 when a level fails.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSystem.h"
#include "engine/components/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshFile.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/RegisterUi.h"
#include "game/Register.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* LEVEL_FOLDER = "Maps";

void RegisterEverything() {
    engine::RegisterEngineComponents();
    Morvane::RegisterGameComponents();
}

// Writes the files of one level's surfaces; the number written, -1 on a failure.
int BakeLevel(engine::World& world, const std::string& path, const fs::path& out) {
    const engine::Template* t = engine::Resources::LoadTemplate(path);
    if (!t) return -1;
    engine::GameObject* holder = world.CreateGameObject("NavBake");
    holder->SetActive(false);
    engine::GameObject* level = engine::InstantiateTemplate(*t, holder->transform());
    int written = level ? 0 : -1;
    if (level)
        for (engine::NavMeshSurface* s : level->GetComponentsInChildren<engine::NavMeshSurface>(true)) {
            std::string error;
            if (!engine::NavMesh::WriteShipped(s->gameObject(), s->BakeKey(), s->BuildSettings(), out,
                                               &error)) {
                std::fprintf(stderr, "navbake: %s (%s)\n", error.c_str(), t->file.c_str());
                written = -1;
                break;
            }
            ++written;
        }
    engine::Destroy(holder);
    world.Frame(0);
    return written;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: navbake <content folder> <output resource root>\n");
        return 2;
    }
    fs::path out = argv[2];
    // Files of levels that are gone must not linger.
    std::error_code ec;
    fs::remove_all(out / engine::NavMeshFile::FOLDER, ec);
    engine::Debug::SetPrintLevel(engine::LogLevel::Warning);
    engine::Resources::SetRoots({argv[1]});
    engine::World world;
    RegisterEverything();
    int files = 0, failures = 0;
    for (const std::string& path : engine::Resources::ListFolder(LEVEL_FOLDER, {".json"})) {
        int n = BakeLevel(world, path, out);
        if (n < 0)
            ++failures;
        else
            files += n;
    }
    std::printf("navbake: %d navigation meshes written to %s\n", files,
                (out / engine::NavMeshFile::FOLDER).string().c_str());
    if (engine::Debug::ErrorCount() > 0 && failures == 0) failures = 1;
    return failures > 0 ? 1 : 0;
}
