#pragma once
// What the renderer draws: mesh renderers with their material, the camera, the sun light,
// blob shadows, ground decals and the arena's environment (sky, fog, far ground). Every
// component here is plain data read by the renderer each frame, so scenes behave the same
// headless (with the null renderer) and windowed. Each enlists with its world's
// RenderRegistry while enabled.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

class Tween;

enum class OutlineMode { Auto, On, Off };

// A toon-lit (optionally textured) surface. `color` multiplies the mesh's vertex colours; an
// alpha below 1 draws the mesh blended, after the opaque ones, and an alpha above 1 adds that
// much white over an opaque mesh (a flash).
struct Material {
    Color color = Color::White();
    AssetPath texture; // image or texture recipe resource path, optional
    bool unlit = false;
    // Above 0 the texture is laid over the world's XZ plane, repeating every 1/uvScale
    // metres (ground that spans tiles seamlessly from one object to the next).
    float uvScale = 0;
    // A dark rim around the silhouette. Auto: on for the meshes of animated characters.
    OutlineMode outline = OutlineMode::Auto;
    void Describe(FieldVisitor& v);
};

class MeshRenderer final : public Component {
public:
    DINO_COMPONENT(MeshRenderer, Component)
    void Describe(FieldVisitor& v) override;

    std::string mesh = "Box"; // primitive name or glTF resource path
    Material material;
    bool castShadow = false; // into the sun's shadow map
    float shadowSize = 0;    // kept for old data; shadows follow the mesh's own shape

    void OnEnable() override;
    void OnDisable() override { RenderRegistry::Leave(this); }
    // Whether the outline pass draws this renderer (Auto resolved when it was enabled).
    bool outlined() const { return _outlined; }
    // The animated character this renderer is a part of (the nearest object at or above it
    // with an Animator when it was enabled), or null: a character's parts are drawn together.
    GameObject* character() const { return _character.get(); }

    Color color() const { return material.color; }
    void SetColor(const Color& c) { material.color = c; }
    // Tweens the material colour (engine::tween::ColorTo under the hood).
    Tween& DOColor(const Color& to, float duration);

    // The mesh id, looked up once per name change.
    MeshId meshId();

private:
    std::string _resolvedName;
    MeshId _meshId = 0;
    bool _outlined = false;
    Ref<GameObject> _character;
};

#define DINO_RENDER_ENLISTED                                                                                 \
    void OnEnable() override {                                                                               \
        RenderRegistry::Enlist(this);                                                                        \
    }                                                                                                        \
    void OnDisable() override {                                                                              \
        RenderRegistry::Leave(this);                                                                         \
    }

// A soft dark disc on the ground under the object (for objects without a MeshRenderer of
// their own, or to size the blob by hand).
class BlobShadow final : public Component {
public:
    DINO_COMPONENT(BlobShadow, Component)
    void Describe(FieldVisitor& v) override;

    float size = 1.5f; // diameter at ground level
    float opacity = 0.45f;
    float groundHeight = 0; // world height of the ground the blob lies on
    DINO_RENDER_ENLISTED
};

// A soft, slowly turning ring on the ground: the zone of an area spell. Drawn as two
// layers (an outer ring and an inner pattern turning the other way) that pulse gently.
class GroundDecal final : public Component {
public:
    DINO_COMPONENT(GroundDecal, Component)
    void Describe(FieldVisitor& v) override;

    // Ring: a round zone of `radius`. Lane: a strip `width` wide and `length` long along the
    // object's forward, centred on it, with chevrons pointing forward.
    enum class Shape { Ring, Lane };
    Shape shape = Shape::Ring;
    float radius = 5;
    float width = 4, length = 10;
    Color color{1, 0.8f, 0.3f, 0.7f};
    float spin = 40;            // degrees per second (rings)
    float pulse = 0.08f;        // share of the size the zone breathes by
    float fadeIn = 0.25f;       // seconds from nothing to full strength
    bool additive = false;      // glows (adds light) instead of tinting
    float groundHeight = 0.04f; // above the object's own height
    // Above 0: a warning that fills from the centre (rings) or the near end (lanes) over this
    // many seconds, full when the blow lands.
    float fillTime = 0;
    // Strength of a dark halo drawn under the zone, so it reads on bright ground (snow, sand).
    float shade = 0;

    void OnEnable() override;
    void OnDisable() override { RenderRegistry::Leave(this); }
    // Seconds since enabled, in game time.
    float Age() const;

private:
    float _enabledAt = 0;
};

// How an arena looks around and beyond its ground: the sky, the haze that melts the
// distance into the horizon, and a far ground that runs out to the horizon under the arena.
// Put it on the arena's root; the newest enabled one wins over the camera's own sky colours.
class Environment final : public Component {
public:
    DINO_COMPONENT(Environment, Component)
    void Describe(FieldVisitor& v) override;

    Color skyTopColor{0.33f, 0.6f, 0.93f, 1};
    Color skyHorizonColor{0.85f, 0.92f, 0.98f, 1};
    Color fogColor{0.8f, 0.88f, 0.95f, 1};
    float fogStart = 60, fogEnd = 260; // metres from the camera
    AssetPath groundTexture;           // the far ground's texture (usually the arena's)
    Color groundColor = Color::White();
    float groundUvScale = 0.1f;
    float groundHeight = -0.03f; // just under the arena's floor
    AssetPath groundCover;       // the arena's ground cover (see GroundCover.h), scattered by the level
    int groundCoverSeed = 1;
    DINO_RENDER_ENLISTED
};

enum class CameraClear { Sky, SolidColor };

class Camera final : public Component {
public:
    DINO_COMPONENT(Camera, Component)
    void Describe(FieldVisitor& v) override;

    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5; // half the view height, in world units
    CameraClear clearFlags = CameraClear::Sky;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    Color skyTopColor{0.36f, 0.62f, 0.92f, 1};
    Color skyHorizonColor{0.80f, 0.90f, 0.98f, 1};
    // Higher draws later (on top); the screen shows the highest-depth camera that does not
    // render into a texture.
    float depth = 0;
    // A shake: an offset along the camera's own axes (metres) that the picture is drawn from,
    // while the transform (which gameplay reads) stays where it is.
    Vec3 shake{0};

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // World point to window pixels (origin top-left, y down) with depth in z (world
    // units in front of the camera; negative behind).
    Vec3 WorldToScreenPoint(const Vec3& p, float width, float height) const;
    // A ray from the camera through a window pixel.
    void ScreenPointToRay(Vec2 pixel, float width, float height, Vec3& origin, Vec3& direction) const;

    // The screen camera: tagged "MainCamera" first, otherwise the first enabled camera.
    static Camera* main();
    DINO_RENDER_ENLISTED
};

// The sun: a directional light along the object's forward axis, plus the ambient term.
class Light final : public Component {
public:
    DINO_COMPONENT(Light, Component)
    void Describe(FieldVisitor& v) override;

    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    Color ambientColor{0.42f, 0.45f, 0.52f, 1};
    bool shadows = true;
    float shadowDistance = 70; // metres from the camera that shadows cover
    DINO_RENDER_ENLISTED
};

void RegisterRenderComponents();

} // namespace engine
