/*
 * Reshapes triangle meshes in memory and keeps the table that maps names to mesh ids. Get tries
 * the known names, then a primitive, then a glTF file, and stores a success through Add; a failed
 * name is remembered, so it is searched and logged once. Release empties a slot but keeps its
 * place, which is why other ids stay valid. The table has no lock, so calls from several threads
 * need ordering by the caller.
 */
#include "engine/render/Mesh.h"

#include <map>
#include <memory>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

void MeshData::ComputeBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = Vec3(0);
        return;
    }
    // Starts from a real vertex, not zero; otherwise a mesh spanning 5 to 7 would get bounds of 0
    // to 7.
    boundsMin = boundsMax = positions[0];
    for (const Vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

// Two triangles sharing an edge go from 4 vertices to 6. The normal follows the winding,
// counter-clockwise seen from the front. Indices must be in range; one or two left over at the end
// are dropped.
void MeshData::MakeFlat() {
    MeshData flat;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t tri[3] = {indices[i], indices[i + 1], indices[i + 2]};
        Vec3 a = positions[tri[0]], b = positions[tri[1]], c = positions[tri[2]];
        Vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (len < 1e-12f) continue; // degenerate (poles of a lathe)
        n /= len;
        for (uint32_t v : tri) {
            flat.positions.push_back(positions[v]);
            flat.normals.push_back(n);
            flat.colors.push_back(v < colors.size() ? colors[v] : Color::White());
            flat.uvs.push_back(v < uvs.size() ? uvs[v] : Vec2(0));
            flat.indices.push_back(uint32_t(flat.positions.size() - 1));
        }
    }
    *this = std::move(flat);
    ComputeBounds();
}

void MeshData::SetColor(const Color& c) {
    colors.assign(positions.size(), c);
}

// `other` must not be this same mesh, since its lists are read while these grow. Indices shift by
// the old vertex count: onto 24 vertices, index 5 becomes 29.
void MeshData::Append(const MeshData& other, const Mat4& m) {
    uint32_t base = uint32_t(positions.size());
    // Keeps normals perpendicular under uneven scale; `m` must be invertible, so no axis may be
    // scaled to zero.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(Vec3(m * Vec4(other.positions[i], 1)));
        normals.push_back(glm::normalize(nm * (i < other.normals.size() ? other.normals[i] : Vec3(0, 1, 0))));
        colors.push_back(i < other.colors.size() ? other.colors[i] : Color::White());
        uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0));
    }
    for (uint32_t idx : other.indices)
        indices.push_back(base + idx);
    ComputeBounds();
}

namespace {
// `meshes` and `names` grow together and never shrink. The unique_ptr keeps a mesh at its address
// when the list grows, so a pointer from Data lasts until Release.
struct Table {
    std::vector<std::unique_ptr<MeshData>> meshes{}; // index = id - 1
    std::vector<std::string> names{};
    std::map<std::string, MeshId, std::less<>> byName{};
    std::set<std::string, std::less<>> reported{};
    size_t releases = 0;
};
Table& T() {
    static Table t;
    return t;
}

bool BuildPrimitive(std::string_view name, MeshData& out) {
    if (name == "Box" || name == "Cube")
        out = BuildBox();
    else if (name == "Sphere")
        out = BuildSphere();
    else if (name == "Capsule")
        out = BuildCapsule();
    else if (name == "Cylinder")
        out = BuildCylinder();
    else if (name == "Cone")
        out = BuildCone();
    else if (name == "Plane")
        out = BuildPlane();
    else if (name == "Quad")
        out = BuildQuad();
    else
        return false;
    return true;
}
} // namespace

bool Meshes::IsPrimitive(std::string_view name) {
    for (const char* p : {"Box", "Cube", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad"})
        if (name == p) return true;
    return false;
}

bool Meshes::IsClosedPrimitive(std::string_view name) {
    return IsPrimitive(name) && name != "Plane" && name != "Quad";
}

// Adding a name again makes a new id and points the name at it; the older id keeps its mesh.
MeshId Meshes::Add(std::string name, MeshData data) {
    Table& t = T();
    // Equal corners are taken to mean that the bounds were not computed yet.
    if (data.boundsMin == data.boundsMax) data.ComputeBounds();
    t.meshes.push_back(std::make_unique<MeshData>(std::move(data)));
    t.names.push_back(name);
    MeshId id = MeshId(t.meshes.size());
    t.byName[std::move(name)] = id;
    return id;
}

void Meshes::Release(MeshId id) {
    Table& t = T();
    if (id < 1 || id > t.meshes.size() || !t.meshes[id - 1]) return;
    t.meshes[id - 1].reset();
    // The name may belong to a newer mesh by now: with ids 5 and 6 both added as "Props",
    // releasing 5 must leave "Props" at 6.
    if (auto it = t.byName.find(t.names[id - 1]); it != t.byName.end() && it->second == id)
        t.byName.erase(it);
    t.names[id - 1].clear();
    ++t.releases;
}

size_t Meshes::Releases() {
    return T().releases;
}

MeshId Meshes::Get(std::string_view name) {
    Table& t = T();
    if (name.empty()) return 0;
    if (auto it = t.byName.find(name); it != t.byName.end()) return it->second;
    // Checked after byName, so a mesh added later under a failed name is still found.
    if (t.reported.contains(name)) return 0;
    MeshData data;
    if (BuildPrimitive(name, data)) return Add(std::string(name), std::move(data));
    auto file = Resources::FindFile(name, {".glb", ".gltf"});
    std::string error = "no primitive of that name and no .glb/.gltf file under the content roots";
    if (file && LoadGltf(file->string(), data, error)) return Add(std::string(name), std::move(data));
    t.reported.emplace(name);
    Debug::LogError("Mesh '" + std::string(name) + "': " + error);
    return 0;
}

const MeshData* Meshes::Data(MeshId id) {
    Table& t = T();
    return id >= 1 && id <= t.meshes.size() ? t.meshes[id - 1].get() : nullptr;
}

// The reference points into a list that Add may move, so copy the name before adding meshes.
const std::string& Meshes::Name(MeshId id) {
    static const std::string none;
    Table& t = T();
    return id >= 1 && id <= t.names.size() ? t.names[id - 1] : none;
}

// Released slots count too, so this is also the highest id handed out.
size_t Meshes::Count() {
    return T().meshes.size();
}

} // namespace engine
