#pragma once
// What one camera sees, sorted into instanced batches. Built the same way for the GL and the
// null renderer, so draw-call counts measured headless match the real ones.
//
// Batches are keyed by (mesh, texture, blending, lighting): the material colour travels with
// each instance, so three hundred dinosaurs of a dozen part meshes stay a dozen draws.
// Blob shadows, particles and trail segments are instanced quads in the same scheme.
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;

struct InstanceData {
    Mat4 model;
    Color color;
};

struct BatchKey {
    MeshId mesh = 0;
    TextureId texture = 0;
    bool blended = false;
    bool unlit = false;
    bool operator==(const BatchKey&) const = default;
};

struct Batch {
    BatchKey key;
    std::vector<InstanceData> instances;
};

struct LightParams {
    Vec3 direction{0.3f, -1, 0.4f}; // towards which the light travels
    Vec3 color{1, 1, 1};
    Vec3 ambient{0.4f, 0.4f, 0.45f};
};

struct SceneView {
    Mat4 view{1}, projection{1};
    Vec3 cameraPosition{0};
    Quat cameraRotation{1, 0, 0, 0};
    bool sky = true;
    Color clearColor;
    Color skyTop, skyHorizon;
    LightParams light;
    std::vector<Batch> opaque;
    std::vector<Batch> blended; // shadows first, then effects, then see-through meshes
    size_t culled = 0;
};

// Textures the queue needs: images by path and the built-in soft sprites.
struct TextureSource {
    std::function<TextureId(const std::string& path)> byPath;
    TextureId blob = 0;   // radial dark fade, for blob shadows
    TextureId circle = 0; // soft white dot, for particles
};

// Fills `out` with what `camera` sees of the world (only `subject`'s tree when given).
void BuildSceneView(World& world, const Camera& camera, float aspect, GameObject* subject,
                    const TextureSource& textures, SceneView& out);

// The built-in quad mesh used by shadows, particles and trails.
MeshId QuadMesh();

} // namespace engine
