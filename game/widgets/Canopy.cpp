#include "game/widgets/Canopy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace Morvane {

namespace {

using engine::Color;
using engine::Vec2;

constexpr float PI = 3.14159265f;

Color Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, 1};
}

Color Tinted(Color c, Color tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

// One corner's drawing space: points are (across from the side edge, down from the top) in
// units of `unit`; the right corner mirrors the left.
struct Corner {
    engine::UiMeshBuilder& mesh;
    const engine::UiRect& r;
    float unit;
    bool right;
    Color tint;

    uint32_t Vertex(Vec2 p, Color c) const {
        float x = right ? r.x + r.w - p.x * unit : r.x + p.x * unit;
        return mesh.Vertex({x, r.y + r.h - p.y * unit}, {0.5f, 0.5f}, Tinted(c, tint));
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) const {
        right ? mesh.Triangle(a, c, b) : mesh.Triangle(a, b, c);
    }

    // A pointed leaf from `base` along the unit direction `dir`, in two shades split by its midrib.
    void Leaf(Vec2 base, Vec2 dir, float length, float width, Color dark, Color light) const {
        constexpr int STEPS = 4;
        Vec2 side(-dir.y, dir.x);
        for (int half = 0; half < 2; ++half) {
            Color c = half ? light : dark;
            float s = half ? -1.f : 1.f;
            uint32_t root = Vertex(base, c);
            uint32_t prev = root;
            for (int i = 1; i <= STEPS; ++i) {
                float f = float(i) / float(STEPS);
                float w = i == STEPS ? 0 : width * std::pow(std::sin(PI * f), 0.7f) * (1 - 0.35f * f);
                uint32_t v = Vertex(base + dir * (length * f) + side * (s * w), c);
                if (prev != root) Triangle(root, prev, v);
                prev = v;
            }
        }
    }

    // A vine hanging from `top`, bending with `swing` (radians at its end), with small leaves
    // along it on alternate sides.
    void Vine(float across, float length, float swing, int seed) const {
        constexpr int SEGMENTS = 6;
        const Color stem = Hex(0x34461C), leafDark = Hex(0x1A4A22), leafLight = Hex(0x3F8A36);
        Vec2 at(across, -0.05f);
        float step = length / float(SEGMENTS);
        for (int k = 0; k < SEGMENTS; ++k) {
            float a = swing * float(k + 1) / float(SEGMENTS);
            Vec2 dir(std::sin(a), std::cos(a));
            Vec2 next = at + dir * step;
            float w0 = 0.03f * (1 - 0.5f * float(k) / SEGMENTS),
                  w1 = 0.03f * (1 - 0.5f * float(k + 1) / SEGMENTS);
            Vec2 side(-dir.y, dir.x);
            uint32_t v0 = Vertex(at + side * w0, stem), v1 = Vertex(at - side * w0, stem);
            uint32_t v2 = Vertex(next - side * w1, stem), v3 = Vertex(next + side * w1, stem);
            Triangle(v0, v1, v2);
            Triangle(v0, v2, v3);
            if (k >= 1) {
                float out = ((k + seed) % 2 ? 1.f : -1.f) * 0.95f;
                Vec2 leafDir(std::sin(a + out), std::cos(a + out));
                float len = 0.17f + 0.04f * float((k * 7 + seed) % 3);
                Leaf(next, leafDir, len, len * 0.45f, leafDark, leafLight);
            }
            at = next;
        }
    }
};

struct BigLeaf {
    float angle;  // degrees from straight down, towards the middle of the screen
    float length; // in corner units
    int shade;
};

void DrawCorner(const Corner& c, float t) {
    // Vines first, so they come out from under the leaves.
    struct Hanging {
        float across, length, speed, phase;
    };
    const Hanging vines[] = {{0.18f, 0.8f, 0.9f, 0.f},
                             {0.46f, 0.66f, 1.2f, 1.7f},
                             {0.74f, 0.48f, 1.05f, 3.1f},
                             {1.0f, 0.34f, 0.8f, 4.4f}};
    int seed = c.right ? 1 : 0;
    for (const Hanging& v : vines)
        c.Vine(v.across, v.length, 0.12f * std::sin(t * v.speed + v.phase + (c.right ? 2.3f : 0.f)), seed++);

    // Two layers of broad leaves fanning out of the corner: dark ones behind, brighter in front.
    const Color shades[][2] = {
        {Hex(0x123A1A), Hex(0x1E5426)}, {Hex(0x1F5F2A), Hex(0x3A8A3A)}, {Hex(0x2F6E24), Hex(0x5E9E3C)}};
    const BigLeaf leaves[] = {{4, 0.8f, 0},   {22, 0.9f, 0},   {42, 0.92f, 0}, {62, 0.96f, 0},
                              {84, 1.0f, 0},  {104, 0.86f, 0}, {14, 0.52f, 1}, {36, 0.66f, 2},
                              {58, 0.72f, 1}, {80, 0.74f, 2},  {98, 0.58f, 1}};
    int i = 0;
    for (const BigLeaf& l : leaves) {
        float sway = 0.045f * std::sin(t * 0.8f + float(i) * 1.3f + (c.right ? 1.1f : 0.f));
        float a = l.angle * PI / 180.f + sway;
        Vec2 dir(std::sin(a), std::cos(a));
        const Color* s = shades[l.shade];
        c.Leaf({-0.06f, -0.06f}, dir, l.length, l.length * 0.34f, s[0], s[1]);
        ++i;
    }
}

} // namespace

void BuildCanopy(engine::UiMeshBuilder& mesh, const engine::UiRect& r, float t, Color tint) {
    // The corner unit fits the band's depth and the corner's reach, whichever is tighter.
    float unit = std::min(r.h * Canopy::BAND, r.w * Canopy::REACH / 1.25f) * 0.98f;
    if (unit <= 0) return;
    for (bool right : {false, true})
        DrawCorner(Corner{mesh, r, unit, right, tint}, t);
}

void Canopy::Populate(engine::UiMeshBuilder& mesh, engine::UiContext&, const engine::UiClip& clip,
                      float alpha) {
    engine::RectTransform* rt = rectTransform();
    if (!rt) return;
    mesh.Begin(transform()->localToWorldMatrix(), 0, clip, alpha);
    BuildCanopy(mesh, rt->rect(), engine::Time::time(), DrawColor());
}

} // namespace Morvane
