#pragma once
// Canvas: the root of a UI tree, scaled from the reference resolution to the window.
// CanvasGroup: alpha and interaction switches for a subtree. RectMask2D: clips a subtree
// to its rectangle (scroll views).
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UiComponent.h"

namespace engine {

// Overlay canvases cover the screen; world-space canvases are flat panels placed in the 3D
// scene by their Transform (life bars over fighters), drawn under every overlay, farthest
// first, through the UI system's world camera.
enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas final : public UiComponent {
public:
    UiKind uiKind() const override { return UiKind::Canvas; }
    DINO_COMPONENT(Canvas, UiComponent)
    void Describe(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~Canvas() override;

    // The layout is made for this screen size and scaled to the real one.
    Vec2 referenceResolution{1248, 2688};
    // 0 scales with the width, 1 with the height, in between a logarithmic blend of the two.
    float matchWidthOrHeight = 0;
    // Canvases draw in increasing order (then in the order they were enabled).
    int sortingOrder = 0;
    // A world-space canvas's size is its RectTransform's sizeDelta, in its own units.
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    bool worldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }

    // Canvas units to screen pixels for this screen size.
    float ScaleFactorFor(Vec2 screenSize) const;
    float scaleFactor() const { return _scaleFactor; }

    // Root canvases are those without a canvas above them.
    static bool IsRoot(GameObject* go);
    // Enabled canvases in enabling order.
    static const std::vector<Canvas*>& Enabled();

    // Layout side.
    void SetScaleFactor(float s) { _scaleFactor = s; }

private:
    float _scaleFactor = 1;
};

class CanvasGroup final : public UiComponent {
public:
    UiKind uiKind() const override { return UiKind::CanvasGroup; }
    DINO_COMPONENT(CanvasGroup, UiComponent)
    void Describe(FieldVisitor& v) override;

    float alpha = 1;            // multiplies every graphic of the subtree
    bool interactable = true;   // false makes every button and slider below inert
    bool blocksRaycasts = true; // false lets pointers pass through the subtree
};

class RectMask2D final : public UiComponent {
public:
    UiKind uiKind() const override { return UiKind::RectMask2D; }
    DINO_COMPONENT(RectMask2D, UiComponent)
};

} // namespace engine
