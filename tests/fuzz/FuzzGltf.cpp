// Any bytes as a model file, read both as text glTF and as binary glTF.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "BootedGame.h"
#include "engine/render/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* name : {"input.gltf", "input.glb"}) {
        std::string file = (fuzz::Scratch() / name).string();
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
        engine::MeshData mesh;
        std::string error;
        if (engine::LoadGltf(file, mesh, error) && !error.empty()) __builtin_trap(); // success means no error
    }
    return 0;
}
