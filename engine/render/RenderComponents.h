#pragma once
// What the renderer draws: mesh renderers with their material, the camera, the sun light
// and blob shadows. Every component here is plain data read by the renderer each frame,
// so scenes behave the same headless (with the null renderer) and windowed.
#include <string>

#include "engine/core/Component.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Mesh.h"

namespace engine {

class Tween;

// A flat-coloured (optionally textured) surface. `color` multiplies the mesh's vertex
// colours; an alpha below 1 draws the mesh blended, after the opaque ones.
struct Material {
    Color color = Color::White();
    AssetPath texture; // image resource path, optional
    bool unlit = false;
    void Describe(FieldVisitor& v);
};

class MeshRenderer final : public Component {
public:
    static constexpr const char* TYPE_NAME = "MeshRenderer";
    const char* TypeName() const override { return TYPE_NAME; }
    void Describe(FieldVisitor& v) override;

    std::string mesh = "Box"; // primitive name or glTF resource path
    Material material;
    bool castShadow = false; // a soft blob on the ground below the object
    float shadowSize = 0;    // diameter; 0 sizes it from the mesh bounds

    Color color() const { return material.color; }
    void SetColor(const Color& c) { material.color = c; }
    // Tweens the material colour (engine::tween::ColorTo under the hood).
    Tween& DOColor(const Color& to, float duration);

    // The mesh id, looked up once per name change.
    MeshId meshId();

private:
    std::string _resolvedName;
    MeshId _meshId = 0;
};

// A soft dark disc on the ground under the object (for objects without a MeshRenderer of
// their own, or to size the blob by hand).
class BlobShadow final : public Component {
public:
    static constexpr const char* TYPE_NAME = "BlobShadow";
    const char* TypeName() const override { return TYPE_NAME; }
    void Describe(FieldVisitor& v) override;

    float size = 1.5f; // diameter at ground level
    float opacity = 0.45f;
    float groundHeight = 0; // world height of the ground the blob lies on
};

enum class CameraClear { Sky, SolidColor };

class Camera final : public Component {
public:
    static constexpr const char* TYPE_NAME = "Camera";
    const char* TypeName() const override { return TYPE_NAME; }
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

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // World point to window pixels (origin top-left, y down) with depth in z (world
    // units in front of the camera; negative behind).
    Vec3 WorldToScreenPoint(const Vec3& p, float width, float height) const;
    // A ray from the camera through a window pixel.
    void ScreenPointToRay(Vec2 pixel, float width, float height, Vec3& origin, Vec3& direction) const;

    // The screen camera: tagged "MainCamera" first, otherwise the first enabled camera.
    static Camera* main();
};

// The sun: a directional light along the object's forward axis, plus the ambient term.
class Light final : public Component {
public:
    static constexpr const char* TYPE_NAME = "Light";
    const char* TypeName() const override { return TYPE_NAME; }
    void Describe(FieldVisitor& v) override;

    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    Color ambientColor{0.42f, 0.45f, 0.52f, 1};
};

void RegisterRenderComponents();

} // namespace engine
