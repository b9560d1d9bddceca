/*
 * Stores one baked Detour tile behind a small header and takes it back only if format, size,
 * checksum and input hash all agree. Write and ParseHeader handle the fields one by one in the
 * same order, so both must change together with HEADER_SIZE and FORMAT_VERSION. LoadShipped runs
 * the chain from key to path, file, checked bytes and finally a Detour mesh. It returns null at
 * the first step that fails, which leaves the caller to bake.
 */
#include "engine/nav/NavMeshFile.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/nav/NavHash.h"

namespace engine {

namespace {
constexpr char MAGIC[4] = {'D', 'N', 'A', 'V'};

// Not written as a whole: on common 64-bit platforms the compiler pads it to 32 bytes, while the
// file's header takes 28.
struct Header {
    char magic[4];
    uint32_t version;
    uint64_t inputHash;
    uint32_t dataSize;
    uint64_t checksum;
};
// Fields in file order, without padding.
constexpr size_t HEADER_SIZE = 4 + 4 + 8 + 4 + 8;

// The last word is filled up with zeros, so 5 bytes and the same 5 followed by three zeros give
// equal words; mixing in the size tells them apart.
uint64_t Checksum(const unsigned char* data, size_t size) {
    NavHasher h;
    for (size_t i = 0; i < size; i += 4) {
        uint32_t w = 0;
        std::memcpy(&w, data + i, std::min<size_t>(4, size - i));
        h.Word(w);
    }
    return h.value() ^ size;
}

template <class T> void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// Copies because fields may be unaligned: the checksum starts at byte 20. There is no bounds
// check, so Read compares the size with HEADER_SIZE before parsing.
template <class T> T Get(const std::string& in, size_t* at) {
    T v;
    std::memcpy(&v, in.data() + *at, sizeof v);
    *at += sizeof v;
    return v;
}

Header ParseHeader(const std::string& bytes) {
    Header h;
    std::memcpy(h.magic, bytes.data(), 4);
    size_t at = 4;
    h.version = Get<uint32_t>(bytes, &at);
    h.inputHash = Get<uint64_t>(bytes, &at);
    h.dataSize = Get<uint32_t>(bytes, &at);
    h.checksum = Get<uint64_t>(bytes, &at);
    return h;
}

bool SafePart(std::string_view part) {
    // Only a whole part of one or two dots is refused; dots within a name, as in "arena.v2", pass.
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(" _-.()", c)) return false;
    return true;
}
} // namespace

std::string NavMeshFile::ResourcePath(std::string_view key) {
    for (size_t start = 0;;) {
        size_t slash = key.find('/', start);
        // Without a further slash the count runs past the end and substr cuts it to the rest.
        // "a//b" and "a/" both yield an empty part and are refused.
        if (!SafePart(key.substr(start, slash - start))) return {};
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::string(FOLDER) + "/" + std::string(key);
}

bool NavMeshFile::Write(const std::filesystem::path& file, uint64_t inputHash, const unsigned char* data,
                        size_t size, std::string* error) {
    std::string out;
    out.append(MAGIC, 4);
    Put(out, FORMAT_VERSION);
    Put(out, inputHash);
    Put(out, uint32_t(size));
    Put(out, Checksum(data, size));
    out.append(reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    // The error is ignored here because a missing folder makes the open below fail, and that is
    // reported.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (f) f.write(out.data(), std::streamsize(out.size()));
    if (!f) *error = "cannot write " + file.string();
    return bool(f);
}

// The order of checks decides the status. The version comes before size and checksum, as another
// format may lay these out differently; the input hash comes last, so a damaged file is Broken and
// not Stale. *data is written only on Loaded, and Missing leaves *problem untouched.
NavMeshFile::Status NavMeshFile::Read(const std::filesystem::path& file, uint64_t inputHash,
                                      std::vector<unsigned char>* data, std::string* problem) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return Status::Missing;
        *problem = "cannot be read";
        return Status::Broken;
    }
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.size() < HEADER_SIZE || std::memcmp(bytes.data(), MAGIC, 4) != 0) {
        *problem = "is not a navigation mesh file";
        return Status::Broken;
    }
    Header h = ParseHeader(bytes);
    if (h.version != FORMAT_VERSION) {
        *problem =
            "has format version " + std::to_string(h.version) + ", not " + std::to_string(FORMAT_VERSION);
        return Status::Stale;
    }
    // Extra bytes count as damage as much as missing ones: a data size of 100 needs a file of
    // exactly 128 bytes.
    if (bytes.size() != HEADER_SIZE + h.dataSize) {
        *problem = "holds " + std::to_string(bytes.size() - HEADER_SIZE) +
                   " bytes of mesh data where its header says " + std::to_string(h.dataSize);
        return Status::Broken;
    }
    auto* begin = reinterpret_cast<const unsigned char*>(bytes.data()) + HEADER_SIZE;
    if (Checksum(begin, h.dataSize) != h.checksum) {
        *problem = "has mesh data that does not match its checksum";
        return Status::Broken;
    }
    if (h.inputHash != inputHash) {
        *problem = "was baked from other geometry or settings";
        return Status::Stale;
    }
    data->assign(begin, begin + h.dataSize);
    return Status::Loaded;
}

dtNavMesh* NavMeshFile::LoadShipped(const std::string& key, uint64_t inputHash) {
    std::string path = ResourcePath(key);
    if (path.empty()) return nullptr;
    auto file = Resources::FindFile(path, {EXTENSION});
    if (!file) return nullptr;
    std::vector<unsigned char> data;
    std::string problem;
    Status status = Read(*file, inputHash, &data, &problem);
    // A stale file is expected after a level is edited, so it gets a plain log line; a broken one
    // gets a warning.
    if (status == Status::Stale)
        Debug::Log("NavMesh '" + key + "': the shipped mesh " + file->string() + " " + problem +
                   "; baking it");
    if (status != Status::Loaded) {
        if (status == Status::Broken)
            Debug::LogWarning("NavMesh '" + key + "': the shipped mesh " + file->string() + " " + problem +
                              "; baking it instead");
        return nullptr;
    }
    // Detour keeps and frees the tile data it is given: it gets its own copy.
    auto* copy = static_cast<unsigned char*>(dtAlloc(int(data.size()), DT_ALLOC_PERM));
    if (copy) std::memcpy(copy, data.data(), data.size());
    dtNavMesh* mesh = dtAllocNavMesh();
    // On success the mesh owns the copy through DT_TILE_FREE_DATA. On failure it has not taken it,
    // so both are freed here; either may be null, which Detour's free functions accept.
    if (!copy || !mesh || dtStatusFailed(mesh->init(copy, int(data.size()), DT_TILE_FREE_DATA))) {
        dtFree(copy);
        dtFreeNavMesh(mesh);
        Debug::LogWarning("NavMesh '" + key + "': the shipped mesh " + file->string() +
                          " is not a Detour tile Detour can load; baking it instead");
        return nullptr;
    }
    return mesh;
}

} // namespace engine
