// soundgen: synthesises every sound effect and music loop the game plays into
// <out>/Sounds/Effects/<Name>.wav and <out>/Sounds/Musics/<Name>.wav (16-bit PCM mono).
//   soundgen OUT_DIR      write every clip
//   soundgen --list       print "<folder>/<name>" for every clip
#include <cstdio>
#include <filesystem>
#include <string>

#include "Clips.h"
#include "Wav.h"

namespace fs = std::filesystem;
using namespace soundgen;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUT_DIR | --list\n");
        return 2;
    }
    std::string arg = argv[1];
    if (arg == "--list") {
        for (const ClipDef& c : AllClips())
            std::printf("%s/%s\n", Folder(c.kind), c.name);
        return 0;
    }
    int failures = 0;
    for (const ClipDef& c : AllClips()) {
        fs::path dir = fs::path(arg) / Folder(c.kind);
        std::error_code ec;
        fs::create_directories(dir, ec);
        std::string error;
        if (ec || !WriteWav((dir / (std::string(c.name) + ".wav")).string(), Render(c), &error)) {
            std::fprintf(stderr, "soundgen: %s\n",
                         ec ? (dir.string() + ": " + ec.message()).c_str() : error.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
