/*
 * Keeps the list of enabled canvases in enabling order and computes the scale from reference size
 * to screen size. The list holds plain pointers, so disabling, destroying and destructing each
 * remove the canvas.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
std::vector<Canvas*>& EnabledList() {
    static std::vector<Canvas*> list;
    return list;
}
void Forget(Canvas* c) {
    std::erase(EnabledList(), c);
}
} // namespace

void Canvas::Describe(FieldVisitor& v) {
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("sortingOrder", sortingOrder);
    static constexpr const char* MODES[] = {"ScreenSpaceOverlay", "WorldSpace"};
    v.Field("renderMode", renderMode, EnumNames{MODES});
}

void Canvas::OnEnable() {
    // Removing first prevents a duplicate and moves a canvas enabled again to the end.
    Forget(this);
    EnabledList().push_back(this);
}
void Canvas::OnDisable() {
    Forget(this);
}
Canvas::~Canvas() {
    Forget(this);
}

void Canvas::OnDestroy() {
    Forget(this);
}

const std::vector<Canvas*>& Canvas::Enabled() {
    return EnabledList();
}

float Canvas::ScaleFactorFor(Vec2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending exponents makes doubling and halving cancel: with width ratio 2, height ratio 0.5
    // and match 0.5, the exponent is 0 and the scale 1.
    return std::pow(2.f, lw + (lh - lw) * m);
}

// The search starts at the parent, so a canvas on `go` itself does not count.
bool Canvas::IsRoot(GameObject* go) {
    for (Transform* t = go->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void CanvasGroup::Describe(FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
}

} // namespace engine
