/*
 * Scrolls a content rectangle behind a view by changing its anchoredPosition. Drags, wheel turns,
 * normalized positions and the per-frame Tick all end in SetContentPosition, which lays the
 * content out again so that the next bounds are current. CalculateOffset supplies the correction
 * that brings content back over the view. Dragging builds up _velocity in Tick, and after EndDrag
 * Tick uses it to glide or spring back. Content and view bounds are compared without conversion,
 * so the content has to be a direct child of the view.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {
constexpr const char* MOVEMENT_NAMES[] = {"Unrestricted", "Elastic", "Clamped"};

// Dragging past the end moves the content less and less: at most about a view's length.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    // With a view of 100, a pull of 100 past the end yields 1 - 1 / 1.55 of the view, about 35.5,
    // with the sign of the pull.
    return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
           (overStretch < 0 ? -1.f : 1.f);
}

UiRect Union(const UiRect& a, const UiRect& b) {
    Vec2 lo = glm::min(a.min(), b.min()), hi = glm::max(a.max(), b.max());
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A child's rectangle in its parent's space (position and scale of its Transform).
UiRect InParent(const RectTransform& rt) {
    Vec3 p = rt.transform()->localPosition(), s = rt.transform()->localScale();
    const UiRect& r = rt.rect();
    Vec2 a(p.x + r.x * s.x, p.y + r.y * s.y), b(p.x + (r.x + r.w) * s.x, p.y + (r.y + r.h) * s.y);
    // A negative scale swaps the corners, so they are sorted again. Rotation is not taken into
    // account.
    Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}
} // namespace

// Moves current toward target like a critically damped spring, with e approximating exp(-x);
// velocity carries over between calls. From 0 to 100 at rest, with smoothTime and dt both 0.1, x
// is 2 and e about 0.147, so the result is about 55.9 and the velocity about 588.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // An elasticity of 0 would otherwise divide by zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime, x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    if ((target - current > 0) == (out > target)) { // never overshoot
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

void ScrollRect::Describe(FieldVisitor& v) {
    v.Field("content", content);
    v.Field("viewport", viewport);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    v.Field("movementType", movementType, EnumNames{MOVEMENT_NAMES});
    v.Field("elasticity", elasticity);
    v.Field("inertia", inertia);
    v.Field("decelerationRate", decelerationRate);
    v.Field("scrollSensitivity", scrollSensitivity);
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

UiRect ScrollRect::ViewBounds() const {
    RectTransform* v = View();
    EnsureLaidOut(v);
    return v ? v->rect() : UiRect{};
}

// Includes active direct children that stick out of the content's own rectangle, so they can be
// scrolled to as well.
UiRect ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    if (!c) return {};
    EnsureLaidOut(c);
    // Children in the content's space, then everything in the content's parent (the view).
    UiRect inContent = c->rect();
    for (Transform* t : c->transform()->children())
        if (t->gameObject()->activeSelf())
            if (auto* rt = t->gameObject()->GetComponent<RectTransform>())
                inContent = Union(inContent, InParent(*rt));
    Vec3 p = c->transform()->localPosition(), s = c->transform()->localScale();
    return {p.x + inContent.x * s.x, p.y + inContent.y * s.y, inContent.w * s.x, inContent.h * s.y};
}

Vec2 ScrollRect::normalizedPosition() const {
    UiRect c = ContentBounds(), v = ViewBounds();
    Vec2 out;
    for (int a = 0; a < 2; ++a) {
        float cmin = a ? c.y : c.x, csize = a ? c.h : c.w, vmin = a ? v.y : v.x, vsize = a ? v.h : v.w;
        // A content of 300 starting at -150 behind a view of 100 starting at -50 gives 100 / 200 =
        // 0.5. Content that fits has no range to divide by, so it reports just 0 or 1.
        out[a] = csize <= vsize ? (vmin > cmin ? 1.f : 0.f) : (vmin - cmin) / (csize - vsize);
    }
    return out;
}

void ScrollRect::SetAxis(int axis, float value) {
    RectTransform* c = content.get();
    if (!c) return;
    UiRect cb = ContentBounds(), v = ViewBounds();
    float cmin = axis ? cb.y : cb.x, csize = axis ? cb.h : cb.w, vmin = axis ? v.y : v.x,
          vsize = axis ? v.h : v.w;
    // The inverse of normalizedPosition: for that same content and view, 1 asks for a start of
    // -250, which puts the content's far edge on the view's at 50. The value is not clamped.
    float wantMin = vmin - value * (csize - vsize);
    float delta = wantMin - cmin;
    if (delta == 0) return;
    Vec2 p = c->anchoredPosition;
    p[axis] += delta;
    SetContentPosition(p);
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetAxis(0, p.x);
    SetAxis(1, p.y);
}

void ScrollRect::SetContentPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    // A locked axis keeps its old coordinate whatever the caller asked for.
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    if (p == c->anchoredPosition) return;
    c->anchoredPosition = p;
    c->ForceUpdate();
}

// Returns what must be added after moving by delta to close a gap at the view's edge. A content
// from 0 to 300 moved by 20 in a view from 0 to 100 leaves a gap at the start, so the result is
// -20. Zero means no correction.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset{0, 0};
    if (movementType == ScrollMovement::Unrestricted) return offset;
    UiRect c = ContentBounds(), v = ViewBounds();
    Vec2 lo = c.min() + delta, hi = c.max() + delta;
    for (int a = 0; a < 2; ++a) {
        if (a == 0 ? !horizontal : !vertical) continue;
        float vlo = a ? v.y : v.x, vhi = a ? v.y + v.h : v.x + v.w;
        if (lo[a] > vlo)
            offset[a] = vlo - lo[a];
        else if (hi[a] < vhi)
            offset[a] = vhi - hi[a];
        // Content smaller than the view sits at its start.
        if (hi[a] - lo[a] < vhi - vlo) offset[a] = vlo - lo[a];
    }
    return offset;
}

Vec2 ScrollRect::ScreenToView(Vec2 screen) const {
    RectTransform* v = View();
    if (!v) return screen;
    Vec4 p = glm::inverse(v->transform()->localToWorldMatrix()) * Vec4(screen, 0, 1);
    return {p.x, p.y};
}

void ScrollRect::BeginDrag(Vec2 screen) {
    if (!content) return;
    _dragging = true;
    _velocity = {0, 0};
    // Positions are taken in the view's space, so canvas scale and rotation do not change how
    // closely the content follows the pointer.
    _pointerStart = ScreenToView(screen);
    _contentStart = content->anchoredPosition;
}

void ScrollRect::Drag(Vec2 screen) {
    RectTransform* c = content.get();
    if (!_dragging || !c) return;
    // Measured from the start of the drag rather than the last call, so the rubber band's
    // resistance does not accumulate.
    Vec2 pos = _contentStart + (ScreenToView(screen) - _pointerStart);
    Vec2 offset = CalculateOffset(pos - c->anchoredPosition);
    pos += offset;
    if (movementType == ScrollMovement::Elastic) {
        UiRect v = ViewBounds();
        // The offset has already pulled the content back to the edge; this returns a part of it.
        // Pulled 100 past the start of a view of 100, the content rests about 35.5 past it.
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, v.w);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, v.h);
    }
    SetContentPosition(pos);
}

void ScrollRect::EndDrag() {
    _dragging = false;
}

void ScrollRect::Scroll(Vec2 notches) {
    RectTransform* c = content.get();
    if (!c || _dragging) return;
    // Turning the wheel toward the user moves the content up (what lies below comes into
    // view); a one-axis view takes the larger turn on its own axis.
    Vec2 d(notches.x, -notches.y);
    if (vertical && !horizontal) d = {0, std::abs(d.x) > std::abs(d.y) ? d.x : d.y};
    if (horizontal && !vertical) d = {std::abs(d.y) > std::abs(d.x) ? d.y : d.x, 0};
    d *= SCROLL_STEP * scrollSensitivity;
    StopMovement();
    Vec2 pos = c->anchoredPosition + d;
    // Elastic views are limited here too, so the wheel cannot pull the content past its end.
    if (movementType != ScrollMovement::Unrestricted) pos += CalculateOffset(pos - c->anchoredPosition);
    SetContentPosition(pos);
}

void ScrollRect::Tick(float dt) {
    RectTransform* c = content.get();
    if (!c || !isActiveAndEnabled()) return;
    if (dt > 0) {
        Vec2 offset = CalculateOffset({0, 0});
        if (!_dragging && (offset != Vec2(0) || _velocity != Vec2(0))) {
            Vec2 pos = c->anchoredPosition;
            for (int a = 0; a < 2; ++a) {
                if (movementType == ScrollMovement::Elastic && offset[a] != 0) {
                    float speed = _velocity[a];
                    // The spring takes over this axis from inertia while it is out of bounds,
                    // starting with the speed the content already has.
                    pos[a] = SmoothDamp(pos[a], pos[a] + offset[a], speed, elasticity, dt);
                    if (std::abs(speed) < 1) speed = 0;
                    _velocity[a] = speed;
                } else if (inertia) {
                    // Raising the rate to dt makes the decay independent of frame rate: two steps
                    // of 0.5 s slow it as much as one of 1 s.
                    _velocity[a] *= std::pow(decelerationRate, dt);
                    if (std::abs(_velocity[a]) < 1) _velocity[a] = 0;
                    pos[a] += _velocity[a] * dt;
                } else {
                    _velocity[a] = 0;
                }
            }
            if (movementType == ScrollMovement::Clamped) pos += CalculateOffset(pos - c->anchoredPosition);
            SetContentPosition(pos);
        }
        if (_dragging && inertia) {
            // _prevPosition still holds the previous Tick's value here, so it must be updated only
            // afterwards.
            Vec2 fresh = (c->anchoredPosition - _prevPosition) / dt;
            // Blending smooths uneven pointer input: at dt 0.02 the new speed counts for 0.2, and
            // from 0.1 s on it replaces the old one.
            _velocity = glm::mix(_velocity, fresh, std::min(1.f, dt * 10));
        }
    }
    UiRect cb = ContentBounds(), vb = ViewBounds();
    bool changed =
        !_hasPrev || c->anchoredPosition != _prevPosition || !(cb == _prevContent) || !(vb == _prevView);
    _prevPosition = c->anchoredPosition;
    _prevContent = cb;
    _prevView = vb;
    // The first Tick only records a starting state. State is stored before the callback, so a
    // listener that moves the content causes another notification at the next Tick.
    bool first = !_hasPrev;
    _hasPrev = true;
    if (changed && !first) onValueChanged.Invoke(normalizedPosition());
}

} // namespace engine
