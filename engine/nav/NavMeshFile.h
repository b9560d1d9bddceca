#pragma once
// Navigation meshes baked at build time and shipped with the game: one file per bake key,
// "NavMeshes/<key>.nav" under the resource roots. A file records the hash of the inputs it
// was baked from (see HashNavInputs), so a level whose geometry or settings changed since
// never uses it.
//
// Layout (host byte order, as Detour's own tile data):
//   "DNAV"  u32 format version  u64 input hash  u32 data size  u64 data checksum  data
// where data is one Detour tile as dtCreateNavMeshData makes it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class dtNavMesh;

namespace engine {

class NavMeshFile {
public:
    static constexpr uint32_t FORMAT_VERSION = 1;
    static constexpr const char* FOLDER = "NavMeshes";
    static constexpr const char* EXTENSION = ".nav";

    // "NavMeshes/<key>", or empty when the key is not a plain relative path (empty parts,
    // "." or "..", a leading slash, a backslash or a character outside letters, digits,
    // space and "_-.()"): such a key could name a file outside the folder.
    static std::string ResourcePath(std::string_view key);

    static bool Write(const std::filesystem::path& file, uint64_t inputHash, const unsigned char* data,
                      size_t size, std::string* error);

    enum class Status { Loaded, Missing, Stale, Broken };
    // Loaded (and the tile data) when the file is whole and was baked from inputHash; Stale
    // when it is sound but from other inputs or another format version; Broken (and why)
    // when it cannot be read, is cut short or its data does not match its checksum.
    static Status Read(const std::filesystem::path& file, uint64_t inputHash,
                       std::vector<unsigned char>* data, std::string* problem);

    // The shipped mesh of a key, looked up with Resources::FindFile, as a Detour mesh owning a
    // copy of the data; null when there is none usable (one warning naming a broken file).
    static dtNavMesh* LoadShipped(const std::string& key, uint64_t inputHash);
};

} // namespace engine
