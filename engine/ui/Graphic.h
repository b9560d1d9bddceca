#pragma once
// Graphics: the UI components that draw. Graphic is the base (colour, pointer target),
// Image draws a sprite or a built-in shape, optionally filled; RawImage draws a texture the
// renderer made (a render texture, for example).
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiTextures.h"

namespace engine {

class RectTransform;

class Graphic : public UiComponent {
public:
    UiKind uiKind() const override { return UiKind::Graphic; }
    DINO_ABSTRACT_COMPONENT(Graphic, UiComponent)
    void Describe(FieldVisitor& v) override;

    Color color = Color::White();
    // Whether pointers hit this graphic (and so reach the button or scroll view above it).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The colour a button lays over this graphic (pressed and disabled looks); multiplies `color`.
    Color tint() const { return _tint; }
    void SetTint(Color c) { _tint = c; }
    Color DrawColor() const;

    // Appends this graphic's geometry; the builder's matrix is already the element's.
    virtual void Populate(UiMeshBuilder& mesh, UiContext& ctx, const UiClip& clip, float alpha) = 0;

private:
    Color _tint = Color::White();
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// fillOrigin per method: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.

class Image final : public Graphic {
public:
    DINO_COMPONENT(Image, Graphic)
    void Describe(FieldVisitor& v) override;

    // Image file by resource path ("Sprites/Heads/Head3"); empty draws a plain rectangle.
    AssetPath sprite;
    // A built-in shape instead of the sprite.
    UiShape shape = UiShape::Sprite;
    // Corner radius of the rounded rectangle, in canvas units.
    float cornerRadius = 24;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    // 0..1; used when type is Filled.
    float fillAmount = 1;
    bool fillClockwise = true;
    // Fit the picture inside the rectangle at its own proportions (icons), centred.
    bool preserveAspect = false;

    void Populate(UiMeshBuilder& mesh, UiContext& ctx, const UiClip& clip, float alpha) override;
};

// The visible part of a filled rectangle, as a convex polygon in the rectangle's space:
// four corners for the linear methods, a fan from the centre for the radial one (the centre
// first). Empty when nothing is visible.
std::vector<Vec2> FillPolygon(const UiRect& r, FillMethod method, int origin, float amount, bool clockwise);

class RawImage final : public Graphic {
public:
    DINO_COMPONENT(RawImage, Graphic)

    TextureId texture = 0;
    // Part of the texture shown: x, y, width, height in UV units with v = 0 at the bottom of
    // the image (as for every UI graphic); a negative height flips it.
    Vec4 uvRect{0, 0, 1, 1};

    void Populate(UiMeshBuilder& mesh, UiContext& ctx, const UiClip& clip, float alpha) override;
};

} // namespace engine
