#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void RectTransform::Describe(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("sizeDelta", sizeDelta);
    v.Field("anchoredPosition", anchoredPosition);
    v.Field("ignoreLayout", ignoreLayout);
}

void RectTransform::Awake() {
    if (_laidOut) return;
    _writtenLocal = transform()->localPosition();
    _laidOut = true;
}

void RectTransform::LayoutIn(const UiRect& parent) {
    Transform* t = transform();
    // Someone moved the Transform since the last layout: keep that move.
    if (_laidOut && t->localPosition() != _writtenLocal) {
        // This must run before the new position is computed, or the write below would undo the
        // move.
        Vec3 d = t->localPosition() - _writtenLocal;
        anchoredPosition += Vec2(d.x, d.y);
    }
    Vec2 span = anchorMax - anchorMin;
    float w = parent.w * span.x + sizeDelta.x;
    float h = parent.h * span.y + sizeDelta.y;
    // The reference point lies between the anchors at the pivot's fraction. In a 200 by 100
    // parent, anchors 0 to 1 with sizeDelta -20 and pivot 0.5 give a size of 180 by 80 about the
    // parent's centre.
    Vec2 ref = anchorMin + span * pivot;
    Vec2 local = parent.min() + Vec2(parent.w, parent.h) * ref + anchoredPosition;
    _rect = UiRect{-pivot.x * w, -pivot.y * h, w, h};
    _rectValid = true;
    Vec3 lp(local.x, local.y, t->localPosition().z);
    if (lp != t->localPosition()) t->SetLocalPosition(lp);
    _writtenLocal = lp;
    _laidOut = true;
}

void RectTransform::SetRootSize(Vec2 size) {
    anchorMin = anchorMax = pivot = Vec2(0.5f);
    sizeDelta = size;
    anchoredPosition = Vec2(0);
    _rect = UiRect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    _rectValid = true;
    // Nothing was written to the Transform here, so a later LayoutIn must not mistake its position
    // for a move.
    _laidOut = false;
}

void RectTransform::SetFreeRect() {
    _rect = UiRect{-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
    _rectValid = true;
    _laidOut = false;
}

UiRect RectTransform::ParentRectOf(Transform* t) {
    // The search starts at t itself, so callers pass the parent; without a RectTransform on the
    // way up the result is an empty rectangle.
    for (; t; t = t->parent())
        if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) return rt->rect();
    return {};
}

void RectTransform::ForceUpdate() {
    LayoutSubtree(this);
}

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
    const Mat4& m = transform()->localToWorldMatrix();
    Vec2 c[4] = {{_rect.x, _rect.y},
                 {_rect.x, _rect.y + _rect.h},
                 {_rect.x + _rect.w, _rect.y + _rect.h},
                 {_rect.x + _rect.w, _rect.y}};
    for (int i = 0; i < 4; ++i) {
        Vec4 p = m * Vec4(c[i], 0, 1);
        out[i] = Vec2(p.x, p.y);
    }
}

UiRect RectTransform::ScreenRect() const {
    Vec2 c[4];
    GetScreenCorners(c);
    // Rotation can put any corner outermost, so the bounds start from one and grow over all four.
    Vec2 lo = c[0], hi = c[0];
    for (auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 RectTransform::ScreenPosition() const {
    Vec3 p = transform()->position();
    return {p.x, p.y};
}

void RectTransform::SetScreenPosition(Vec2 screenPx) {
    Vec3 p = transform()->position();
    transform()->SetPosition(Vec3(screenPx, p.z));
}

} // namespace engine
