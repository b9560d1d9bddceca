#include "engine/ui/Graphic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Describe(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

RectTransform* Graphic::rectTransform() const {
    return gameObject()->GetComponent<RectTransform>();
}

Color Graphic::DrawColor() const {
    return {color.r * _tint.r, color.g * _tint.g, color.b * _tint.b, color.a * _tint.a};
}

namespace {
constexpr const char* SHAPE_NAMES[] = {"Sprite", "RoundedRect", "Circle"};
// This table and the next follow the declaration order of ImageType and FillMethod; a new
// enumerator needs its name at the same position.
constexpr const char* TYPE_NAMES[] = {"Simple", "Filled"};
constexpr const char* FILL_NAMES[] = {"Horizontal", "Vertical", "Radial360"};
} // namespace

void Image::Describe(FieldVisitor& v) {
    Graphic::Describe(v);
    v.Field("sprite", sprite);
    v.Field("shape", shape, EnumNames{SHAPE_NAMES});
    v.Field("cornerRadius", cornerRadius);
    v.Field("imageType", type, EnumNames{TYPE_NAMES}); // "type" names the component in templates
    v.Field("fillMethod", fillMethod, EnumNames{FILL_NAMES});
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillAmount", fillAmount);
    v.Field("fillClockwise", fillClockwise);
    v.Field("preserveAspect", preserveAspect);
}

namespace {
// Where a ray from the centre at `angle` leaves the rectangle.
Vec2 RayToEdge(const UiRect& r, float angle) {
    Vec2 c = r.center(), d(std::cos(angle), std::sin(angle));
    float hw = r.w * 0.5f, hh = r.h * 0.5f;
    // A ray parallel to a side never meets it: the huge distance makes the other axis win the min
    // and avoids dividing by zero.
    float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

// Builds the centre, the start point on the edge, the corners swept over and the end point. For a
// 100 by 100 rectangle with origin 2, amount 0.25 and clockwise, the start is PI/2 and the sweep
// PI/2. The top right corner lies PI/4 along it and the others lie beyond, giving centre, top
// middle, top right, right middle.
std::vector<Vec2> RadialFill(const UiRect& r, int origin, float amount, bool clockwise) {
    constexpr float PI = std::numbers::pi_v<float>;
    const float starts[4] = {-PI / 2, 0, PI / 2, PI}; // bottom, right, top, left
    float start = starts[std::clamp(origin, 0, 3)];
    float dir = clockwise ? -1.f : 1.f;
    float sweep = amount * 2 * PI;
    Vec2 c = r.center();
    std::vector<Vec2> pts{c, RayToEdge(r, start)};
    // Corners inside the sweep, in the order the sweep meets them.
    std::array<float, 4> corner;
    std::array<Vec2, 4> cornerPos{Vec2(r.x + r.w, r.y + r.h), Vec2(r.x, r.y + r.h), Vec2(r.x, r.y),
                                  Vec2(r.x + r.w, r.y)};
    for (int i = 0; i < 4; ++i) {
        Vec2 d = cornerPos[size_t(i)] - c;
        float a = (std::atan2(d.y, d.x) - start) * dir; // progress along the sweep
        a = std::fmod(a, 2 * PI);
        // fmod keeps the sign of its input, so negative angles need one more turn to become
        // progress from 0 to 2 PI.
        if (a < 0) a += 2 * PI;
        corner[size_t(i)] = a;
    }
    std::array<int, 4> order{0, 1, 2, 3};
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return corner[size_t(a)] < corner[size_t(b)]; });
    for (int i : order)
        if (corner[size_t(i)] > 1e-5f && corner[size_t(i)] < sweep - 1e-5f)
            pts.push_back(cornerPos[size_t(i)]);
    pts.push_back(RayToEdge(r, start + dir * sweep));
    return pts;
}
} // namespace

std::vector<Vec2> FillPolygon(const UiRect& r, FillMethod method, int origin, float amount, bool clockwise) {
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount <= 0 || r.w <= 0 || r.h <= 0) return {};
    Vec2 lo = r.min(), hi = r.max();
    switch (method) {
    case FillMethod::Horizontal:
        if (origin == 1)
            lo.x = hi.x - r.w * amount;
        else
            hi.x = lo.x + r.w * amount;
        break;
    case FillMethod::Vertical:
        if (origin == 1)
            lo.y = hi.y - r.h * amount;
        else
            hi.y = lo.y + r.h * amount;
        break;
    case FillMethod::Radial360:
        // A full turn would start and end at the same edge point, so it uses the plain four
        // corners below instead.
        if (amount < 1) return RadialFill(r, origin, amount, clockwise);
        break;
    }
    return {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
}

namespace {
// A rounded rectangle: the shape texture cut in nine, corners kept at `radius`.
void NineSlice(UiMeshBuilder& mesh, const UiRect& r, float radius, Color color) {
    // The corner size is held between 0 and half the shorter side, so opposite corners never
    // overlap. A 100 by 40 rectangle with radius 24 gets 20; its middle row then has no height and
    // is skipped, leaving six quads.
    float b = std::max(0.f, std::min({radius, r.w * 0.5f, r.h * 0.5f}));
    float xs[4] = {r.x, r.x + b, r.x + r.w - b, r.x + r.w};
    float ys[4] = {r.y, r.y + b, r.y + r.h - b, r.y + r.h};
    // Both inner cuts sit at 0.5, so each corner shows a quarter of the texture and the cells
    // between stretch its middle line.
    float uv[4] = {0, 0.5f, 0.5f, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            mesh.Quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {uv[i], uv[j]}, {uv[i + 1], uv[j + 1]}, color);
        }
}
} // namespace

void Image::Populate(UiMeshBuilder& mesh, UiContext& ctx, const UiClip& clip, float alpha) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    UiRect r = rt->rect();
    UiTexture tex = shape == UiShape::Sprite ? ctx.textures.Get(sprite.path) : ctx.textures.Shape(shape);
    if (preserveAspect && tex.width > 0 && tex.height > 0 && r.w > 0 && r.h > 0) {
        float aspect = float(tex.width) / float(tex.height);
        if (r.w / r.h > aspect) {
            float w = r.h * aspect;
            r = {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
        } else {
            float h = r.w / aspect;
            r = {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
        }
    }
    mesh.Begin(transform()->localToWorldMatrix(), tex.id, clip, alpha);
    Color c = DrawColor();
    if (type == ImageType::Filled && shape == UiShape::RoundedRect && fillMethod != FillMethod::Radial360) {
        // A bar: the filled part keeps its rounded ends instead of stretching the shape.
        auto poly = FillPolygon(r, fillMethod, fillOrigin, fillAmount, fillClockwise);
        if (poly.size() == 4)
            NineSlice(mesh, {poly[0].x, poly[0].y, poly[2].x - poly[0].x, poly[2].y - poly[0].y},
                      cornerRadius, c);
    } else if (type == ImageType::Filled) {
        auto poly = FillPolygon(r, fillMethod, fillOrigin, fillAmount, fillClockwise);
        mesh.Fan(poly.data(), poly.size(), r, c);
    } else if (shape == UiShape::RoundedRect) {
        NineSlice(mesh, r, cornerRadius, c);
    } else {
        mesh.Quad(r.min(), r.max(), {0, 0}, {1, 1}, c);
    }
}

void RawImage::Populate(UiMeshBuilder& mesh, UiContext&, const UiClip& clip, float alpha) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const UiRect& r = rt->rect();
    mesh.Begin(transform()->localToWorldMatrix(), texture, clip, alpha);
    // z and w are sizes, not a far corner: {0, 1, 1, -1} runs v from 1 down to 0 and turns the
    // image over.
    Vec2 uvLo(uvRect.x, uvRect.y), uvHi(uvRect.x + uvRect.z, uvRect.y + uvRect.w);
    mesh.Quad(r.min(), r.max(), uvLo, uvHi, DrawColor());
}

} // namespace engine
