#pragma once
// Meshes: triangle lists with normals and per-vertex colours, shared by every renderer.
// A mesh is named either by a primitive ("Box", "Sphere", "Capsule", "Cylinder", "Cone",
// "Plane", "Quad") or by the resource path of a glTF 2.0 file ("Models/Rock").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

using MeshId = uint32_t; // 0 = none

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors; // per vertex; multiplied by the material colour
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    Vec3 boundsMin{0}, boundsMax{0};

    void ComputeBounds();
    // Flat shading: every triangle gets its own vertices and face normal (the low-poly look).
    void MakeFlat();
    void SetColor(const Color& c);
    // Appends another mesh transformed by `m` (building compound meshes in code).
    void Append(const MeshData& other, const Mat4& m);
};

// Primitive builders; every primitive fits a unit cube centred on the origin except Plane
// (10 x 10 on the XZ plane, like the editor's ground plane) and Quad (1 x 1 facing +Z).
MeshData BuildBox();
MeshData BuildSphere(int segments = 12, int rings = 8);
MeshData BuildCapsule(int segments = 12, int rings = 8);
MeshData BuildCylinder(int segments = 12);
MeshData BuildCone(int segments = 12);
MeshData BuildPlane();
MeshData BuildQuad();

// Loads a glTF 2.0 file (.gltf or .glb); false with `error` set when it cannot be read.
bool LoadGltf(const std::string& file, MeshData& out, std::string& error);

// The process-wide mesh table. Meshes are created once per name and never freed while the
// process runs; ids are stable, so components can cache them.
class Meshes {
public:
    // A primitive or a glTF resource; 0 (reported once, naming it) when unknown or broken.
    static MeshId Get(std::string_view name);
    static MeshId Add(std::string name, MeshData data);
    // Frees a mesh made by Add (say, a level's merged props when the level goes): its id names
    // no mesh from then on and is never handed out again.
    static void Release(MeshId id);
    // How many meshes were released so far: renderers holding copies sweep when it changes.
    static size_t Releases();
    static const MeshData* Data(MeshId id);
    static const std::string& Name(MeshId id);
    static size_t Count();
    static bool IsPrimitive(std::string_view name);
    // A primitive that encloses a volume (not the flat Plane and Quad): its outline pushes out
    // from its centre rather than along its normals.
    static bool IsClosedPrimitive(std::string_view name);
};

} // namespace engine
