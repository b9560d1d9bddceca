#pragma once
// What one camera sees, sorted into instanced batches. Built the same way for the GL and the
// null renderer, so draw-call counts measured headless match the real ones.
//
// Batches are keyed by (mesh, texture, blending, lighting, shadow, outline): the material
// colour travels with each instance, so three hundred dinosaurs of a dozen part meshes stay
// a dozen draws. The solid parts of an animated character are drawn as one rigged mesh (its
// parts' meshes side by side, each moved by its own matrix), so every kind of dinosaur on
// screen costs one draw per pass, whatever number of parts it has. Shadow casters are drawn again into the
// sun's shadow map and outlined batches once more as a hull; blob shadows, decals, particles and trail
// segments are instanced quads in the same scheme.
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

constexpr int RIG_TEXELS_PER_PART = 5;

struct BatchKey {
    MeshId mesh = 0;
    TextureId texture = 0;
    bool blended = false;
    bool unlit = false;
    bool castShadow = false; // drawn into the shadow map too (opaque batches only)
    bool outline = false;    // drawn again as an outline hull (opaque batches only)
    bool additive = false;   // blended by adding light
    float uvScale = 0;       // above 0: texture laid over world XZ
    // A character's parts as one mesh: each vertex names its part in uv.x (and in uv.y whether
    // the part is a closed primitive), each instance its first part in model[0][0]; the parts'
    // matrices and colours are SceneView::rigParts.
    bool rigged = false;
    bool onTop = false; // blended over the whole scene, without the depth test (drawn last)
    // Above 0: the mesh bends in the wind, its tip moving this many metres per metre of height.
    float sway = 0;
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

// The sun's shadow map: an orthographic view along the light fitted around the part of the
// camera's view that shadows cover.
struct ShadowParams {
    bool enabled = false;
    Mat4 viewProj{1};
};

struct FogParams {
    Color color{0.8f, 0.88f, 0.95f, 1};
    float start = 1e6f, end = 2e6f; // metres from the camera
};

struct SceneView {
    Mat4 view{1}, projection{1};
    Vec3 cameraPosition{0};
    Quat cameraRotation{1, 0, 0, 0};
    float time = 0; // seconds of game time within the hour, for the wind
    bool sky = true;
    Color clearColor;
    Color skyTop, skyHorizon;
    LightParams light;
    ShadowParams shadow;
    FogParams fog;
    std::vector<Batch> opaque;
    std::vector<Batch> blended; // blob shadows, decals, see-through meshes, effects, then those on top
    // The parts of rigged instances, RIG_TEXELS_PER_PART each: the part's model matrix by
    // columns, then its colour.
    std::vector<Vec4> rigParts;
    size_t culled = 0;
};

// Textures the queue needs: images by path and the built-in soft sprites.
struct TextureSource {
    std::function<TextureId(const std::string& path)> byPath;
    TextureId blob = 0;    // radial dark fade, for blob shadows
    TextureId circle = 0;  // soft white dot, for particles
    TextureId glow = 0;    // bright core with a long halo, for glowing particles
    TextureId decal = 0;   // ring with an inner pattern, for ground decals
    TextureId lane = 0;    // strip with chevrons, for lane-shaped ground decals
    TextureId ring = 0;    // rim with a dark edge, for the marks under fighters
    TextureId pointer = 0; // the same rim with a chevron on it, toward v = 0
};

// Fills `out` with what `camera` sees of the world (only `subject`'s tree when given).
// `backdrop`: the environment around the scene (sky, far ground, sun shadows) is drawn too;
// off for pictures on a transparent background.
void BuildSceneView(World& world, const Camera& camera, float aspect, GameObject* subject,
                    const TextureSource& textures, SceneView& out, bool backdrop = true);

// The built-in quad mesh used by shadows, particles and trails.
MeshId QuadMesh();

// The rigged mesh of these part meshes, in this order (made once, then shared).
MeshId RigMesh(const std::vector<MeshId>& parts);

} // namespace engine
