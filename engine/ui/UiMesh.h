#pragma once
// Appends UI geometry to a DrawList2D. Graphics give vertices in their local space (canvas
// units, y up, around the pivot); the builder maps them through the element's world matrix
// to screen pixels and flips them into window pixels (y down). Consecutive geometry with the
// same texture and clip rectangle shares one command.
#include "engine/render/DrawList2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class UiTextureCache;
class FontLibrary;

struct UiClip {
    bool on = false;
    UiRect rect; // screen pixels, y up
};

class UiMeshBuilder {
public:
    UiMeshBuilder(DrawList2D& out, float screenHeight) : _out(out), _screenHeight(screenHeight) {}

    // Applied before every element's matrix: identity for overlays (world = screen pixels),
    // the camera's projection to screen pixels for world-space canvases.
    void SetView(const Mat4& view, bool projective) {
        _view = view;
        _projective = projective;
    }
    // Screen pixels per local unit along x at an element's origin (text rasterises at this).
    float PixelsPerUnit(const Mat4& localToWorld) const;
    // Where the next geometry goes: local-to-world matrix, texture, clip, alpha multiplier.
    void Begin(const Mat4& localToScreen, TextureId texture, const UiClip& clip, float alpha);
    // uv has v = 0 at the bottom of the image (y up, like the geometry); stored flipped so
    // that v = 0 is the first row of the texture's pixels.
    uint32_t Vertex(Vec2 local, Vec2 uv, Color color);
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    // An axis-aligned rectangle in local space with its UV rectangle.
    void Quad(Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color color);
    // A convex polygon as a fan from its first point; uv from the position within `frame`.
    void Fan(const Vec2* points, size_t count, const UiRect& frame, Color color);

    float screenHeight() const { return _screenHeight; }

private:
    void EnsureCommand();
    DrawList2D& _out;
    float _screenHeight;
    Mat4 _matrix{1};
    Mat4 _view{1};
    bool _projective = false;
    TextureId _texture = 0;
    UiClip _clip;
    float _alpha = 1;
    bool _needCommand = true;
};

// What graphics need while they build their geometry.
struct UiContext {
    UiTextureCache& textures;
    FontLibrary& fonts;
};

} // namespace engine
