#include "game/flow/CoverMeshes.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Mesh.h"

namespace Morvane {

namespace {

using engine::Color;
using engine::FixedNoise;
using engine::MeshData;
using engine::Vec3;

constexpr float TAU = 6.2831853f;

Color Shade(float k) {
    return Color(k, k, k, 1);
}

Color Rgb(float r, float g, float b) {
    return Color(r, g, b, 1);
}

// Triangles with their own normals. Thin pieces (blades, leaves) are lit as if they faced up a
// little, so both of their sides catch the sun.
class Builder {
public:
    void Tri(Vec3 a, Vec3 b, Vec3 c, Color ca, Color cb, Color cc, float upward = 0) {
        Vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (len < 1e-9f) return;
        n /= len;
        if (_solid && glm::dot(n, (a + b + c) / 3.f - _inside) < 0) n = -n;
        if (upward > 0) {
            if (n.y < 0) n = -n;
            n = glm::normalize(n * (1 - upward) + Vec3(0, upward, 0));
        }
        for (auto [p, col] : {std::pair{a, ca}, std::pair{b, cb}, std::pair{c, cc}}) {
            _m.positions.push_back(p);
            _m.normals.push_back(n);
            _m.colors.push_back(col);
            _m.uvs.emplace_back(0);
            _m.indices.push_back(uint32_t(_m.positions.size() - 1));
        }
    }
    // Solid pieces from here on: every face is lit from outside `point` (a point within them).
    void SolidAround(Vec3 point) {
        _solid = true;
        _inside = point;
    }
    void Thin() { _solid = false; }
    void Tri(Vec3 a, Vec3 b, Vec3 c, Color col, float upward = 0) { Tri(a, b, c, col, col, col, upward); }
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, float upward = 0) {
        Tri(a, b, c, col, upward);
        Tri(a, c, d, col, upward);
    }
    // A flat leaf lying at height y: a diamond `length` long, pointing `angle`.
    void FlatLeaf(Vec3 at, float angle, float length, float width, Color col) {
        Vec3 f(std::cos(angle), 0, std::sin(angle)), s(-f.z, 0, f.x);
        Vec3 tip = at + f * length, mid = at + f * (length * 0.45f);
        Vec3 l = mid + s * (width * 0.5f) + Vec3(0, 0.01f, 0),
             r = mid - s * (width * 0.5f) + Vec3(0, 0.01f, 0);
        Tri(at, l, tip, col, 0.9f);
        Tri(at, tip, r, col, 0.9f);
    }
    // A low lump (pebble, ember, ice chip): a ring of `sides` round a top point.
    void Lump(Vec3 at, float radius, float height, int sides, Color side, Color top, int seed) {
        std::vector<Vec3> ring;
        for (int i = 0; i < sides; ++i) {
            float a = TAU * (float(i) + FixedNoise(seed + i) * 0.4f) / float(sides);
            float r = radius * (0.75f + 0.5f * FixedNoise(seed + 31 * i));
            ring.push_back(at + Vec3(std::cos(a) * r, height * 0.35f, std::sin(a) * r));
        }
        Vec3 peak = at + Vec3(radius * 0.15f * (FixedNoise(seed) - 0.5f), height, 0);
        SolidAround(at + Vec3(0, height * 0.2f, 0));
        for (int i = 0; i < sides; ++i) {
            Vec3 a = ring[i], b = ring[(i + 1) % sides];
            Vec3 fa(a.x, at.y - 0.02f, a.z), fb(b.x, at.y - 0.02f, b.z);
            Quad(fa, fb, b, a, side);
            Tri(a, b, peak, top);
        }
        Thin();
    }
    // A flat blob on the ground (moss, ash, sand), its rim at `rim`, its middle at `dome`.
    void Blob(Vec3 at, float radius, float rim, float dome, int sides, Color inner, Color outer, int seed) {
        Vec3 c = at + Vec3(0, dome, 0);
        for (int i = 0; i < sides; ++i) {
            auto p = [&](int k) {
                float a = TAU * float(k % sides) / float(sides);
                float r = radius * (0.7f + 0.5f * FixedNoise(seed + (k % sides) * 7));
                return at + Vec3(std::cos(a) * r, rim, std::sin(a) * r);
            };
            Tri(c, p(i + 1), p(i), inner, outer, outer, 0.8f);
        }
    }
    // A tube along `points`, narrowing from `r0` to `r1`, with `sides` faces.
    void Tube(const std::vector<Vec3>& points, float r0, float r1, int sides, Color col, Color col2) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Vec3 along = glm::normalize(points[i + 1] - points[i]);
            Vec3 side =
                glm::normalize(glm::cross(along, std::abs(along.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
            Vec3 up = glm::cross(side, along);
            float ra = r0 + (r1 - r0) * float(i) / float(points.size() - 1);
            float rb = r0 + (r1 - r0) * float(i + 1) / float(points.size() - 1);
            SolidAround((points[i] + points[i + 1]) * 0.5f);
            for (int k = 0; k < sides; ++k) {
                float a0 = TAU * float(k) / float(sides), a1 = TAU * float(k + 1) / float(sides);
                Vec3 d0 = side * std::cos(a0) + up * std::sin(a0),
                     d1 = side * std::cos(a1) + up * std::sin(a1);
                Color c = k % 2 ? col : col2; // stripes along the tube, like bark
                Quad(points[i] + d0 * ra, points[i] + d1 * ra, points[i + 1] + d1 * rb,
                     points[i + 1] + d0 * rb, c);
            }
        }
        Thin();
    }
    MeshData Take() {
        _m.ComputeBounds();
        return std::move(_m);
    }

private:
    MeshData _m;
    bool _solid = false;
    Vec3 _inside{0};
};

MeshData Grass() {
    Builder b;
    for (int i = 0; i < 9; ++i) {
        float a = TAU * (float(i) + FixedNoise(i) * 0.6f) / 9.f, r = 0.06f + 0.12f * FixedNoise(i + 40);
        Vec3 out(std::cos(a), 0, std::sin(a));
        Vec3 base = out * r, side(-out.z * 0.035f, 0, out.x * 0.035f);
        float h = 0.3f + 0.28f * FixedNoise(i + 80);
        Vec3 tip = base + out * (0.12f + 0.1f * FixedNoise(i + 9)) + Vec3(0, h, 0);
        b.Tri(base - side, base + side, tip, Shade(0.55f), Shade(0.55f), Shade(1.f), 0.6f);
    }
    return b.Take();
}

MeshData Fern() {
    Builder b;
    for (int f = 0; f < 6; ++f) {
        float a = TAU * (float(f) + FixedNoise(f + 3) * 0.5f) / 6.f,
              reach = 0.8f + 0.35f * FixedNoise(f + 17);
        Vec3 out(std::cos(a), 0, std::sin(a)), side(-out.z, 0, out.x);
        const int steps = 5;
        for (int s = 0; s < steps; ++s) {
            float t0 = float(s) / steps, t1 = float(s + 1) / steps;
            auto rib = [&](float t) {
                return out * (reach * t) + Vec3(0, 0.55f * std::sin(t * 2.6f) + 0.03f, 0);
            };
            Vec3 p0 = rib(t0), p1 = rib(t1);
            float w = 0.16f * (1.f - t0 * 0.8f);
            Color c = Shade(0.6f + 0.4f * t1);
            b.Tri(p0, p1, p0 + side * w + out * 0.05f, c, 0.5f);
            b.Tri(p0, p0 - side * w + out * 0.05f, p1, c, 0.5f);
        }
    }
    return b.Take();
}

MeshData Clover() {
    Builder b;
    for (int i = 0; i < 7; ++i) {
        float a = TAU * FixedNoise(i + 5), r = 0.35f * std::sqrt(FixedNoise(i + 11));
        Vec3 at(std::cos(a) * r, 0.03f + 0.02f * FixedNoise(i), std::sin(a) * r);
        for (int l = 0; l < 3; ++l)
            b.FlatLeaf(at, TAU * (float(l) / 3.f + FixedNoise(i + 50)), 0.09f, 0.08f,
                       Shade(0.8f + 0.2f * FixedNoise(i * 3 + l)));
    }
    return b.Take();
}

MeshData Leaves() {
    const Color palette[] = {Rgb(0.62f, 0.4f, 0.2f), Rgb(0.75f, 0.55f, 0.25f), Rgb(0.5f, 0.32f, 0.18f),
                             Rgb(0.55f, 0.55f, 0.25f)};
    Builder b;
    for (int i = 0; i < 9; ++i) {
        float a = TAU * FixedNoise(i + 101), r = 0.5f * std::sqrt(FixedNoise(i + 131));
        b.FlatLeaf(Vec3(std::cos(a) * r, 0.025f + 0.004f * float(i), std::sin(a) * r),
                   TAU * FixedNoise(i + 7), 0.16f + 0.08f * FixedNoise(i + 3), 0.1f, palette[i % 4]);
    }
    return b.Take();
}

MeshData Moss() {
    Builder b;
    b.Blob(Vec3(0), 1.f, 0.025f, 0.045f, 11, Shade(1.f), Shade(0.85f), 3);
    b.Blob(Vec3(0.9f, 0, 0.5f), 0.45f, 0.03f, 0.05f, 7, Shade(0.95f), Shade(0.82f), 19);
    b.Blob(Vec3(-0.7f, 0, -0.8f), 0.35f, 0.03f, 0.05f, 7, Shade(0.9f), Shade(0.8f), 29);
    return b.Take();
}

// A drift of ash: a lobed patch, darkest in its middle and fading to the floor's tone at its
// rim, crossed by thin cracks that glow a dull orange.
MeshData Ash() {
    Builder b;
    const int sides = 16;
    auto rim = [&](int k, float scale) {
        float a = TAU * float(k % sides) / sides;
        float r = (0.8f + 0.25f * std::sin(a * 3.f + 1.f) + 0.15f * FixedNoise(k % sides + 40)) * scale;
        return Vec3(std::cos(a) * r * 1.3f, 0.02f + 0.02f * (1.f - scale), std::sin(a) * r);
    };
    Vec3 c(0.1f, 0.05f, 0);
    for (int k = 0; k < sides; ++k) {
        b.Tri(c, rim(k + 1, 0.6f), rim(k, 0.6f), Shade(0.78f), Shade(0.86f), Shade(0.86f), 0.9f);
        b.Quad(rim(k, 0.6f), rim(k + 1, 0.6f), rim(k + 1, 1.f), rim(k, 1.f), Shade(0.86f), 0.9f);
    }
    // Soft edge: the outer band is lighter, nearer the rock around it.
    for (int k = 0; k < sides; ++k)
        b.Quad(rim(k, 1.f), rim(k + 1, 1.f), rim(k + 1, 1.25f) - Vec3(0, 0.015f, 0),
               rim(k, 1.25f) - Vec3(0, 0.015f, 0), Shade(1.15f), 0.9f);
    Color glow = Rgb(1.9f, 0.75f, 0.3f);
    for (int l = 0; l < 3; ++l) {
        float a = TAU * (float(l) / 3.f + FixedNoise(l + 70) * 0.2f);
        Vec3 p = c + Vec3(0, 0.03f, 0);
        for (int i = 0; i < 4; ++i) {
            float turn = a + 0.8f * (FixedNoise(l * 9 + i) - 0.5f);
            Vec3 f(std::cos(turn) * 1.3f, 0, std::sin(turn)), s(-f.z, 0, f.x);
            Vec3 q = p + f * 0.17f;
            float w = 0.028f * (1.f - 0.2f * float(i));
            b.Quad(p - s * w, p + s * w, q + s * w * 0.8f, q - s * w * 0.8f, glow, 1.f);
            p = q;
        }
    }
    return b.Take();
}

MeshData Roots() {
    Builder b;
    for (int i = 0; i < 3; ++i) {
        float a = TAU * (float(i) / 3.f + FixedNoise(i) * 0.2f), len = 1.4f + 0.8f * FixedNoise(i + 9);
        Vec3 out(std::cos(a), 0, std::sin(a)), side(-out.z, 0, out.x);
        std::vector<Vec3> pts;
        for (int s = 0; s <= 5; ++s) {
            float t = float(s) / 5.f;
            float wiggle = 0.25f * std::sin(t * 5.f + float(i));
            pts.push_back(out * (len * t) + side * wiggle + Vec3(0, 0.18f * std::sin(t * 3.1f) - 0.04f, 0));
        }
        b.Tube(pts, 0.17f, 0.025f, 6, Shade(1.f), Shade(0.72f));
    }
    return b.Take();
}

// A fallen trunk: thicker at its root end, slightly bowed, its bark in lengthwise ridges and
// grooves, moss along the top, a broken branch and pale rings at the cut ends.
MeshData Log() {
    Builder b;
    const int sides = 9, segments = 4;
    const float half = 0.95f;
    const Color bark[] = {Rgb(0.52f, 0.39f, 0.27f), Rgb(0.36f, 0.26f, 0.18f), Rgb(0.46f, 0.34f, 0.23f)};
    Color moss = Rgb(0.34f, 0.56f, 0.2f), wood = Rgb(0.82f, 0.68f, 0.46f), ring = Rgb(0.62f, 0.47f, 0.3f);
    auto centre = [&](float t) { return Vec3(-half + 2 * half * t, 0.05f * std::sin(t * 3.1416f), 0); };
    auto radius = [&](float t) { return 0.25f - 0.08f * t; };
    auto at = [&](float t, int k) {
        float a = TAU * float(k % sides) / sides, r = radius(t) * (k % 2 ? 0.9f : 1.f); // ridged bark
        return centre(t) + Vec3(0, std::sin(a) * r + radius(0), std::cos(a) * r);
    };
    b.SolidAround(Vec3(0, radius(0), 0));
    for (int s = 0; s < segments; ++s) {
        float t0 = float(s) / segments, t1 = float(s + 1) / segments;
        for (int k = 0; k < sides; ++k) {
            float up = std::sin(TAU * (float(k) + 0.5f) / sides);
            Color c = up > 0.75f && FixedNoise(s * 11 + k) > 0.3f
                          ? moss
                          : bark[(k + (FixedNoise(s + 5 * k) > 0.7f)) % 3];
            b.Quad(at(t0, k), at(t1, k), at(t1, k + 1), at(t0, k + 1), c);
        }
    }
    for (float t : {0.f, 1.f}) {
        Vec3 mid = centre(t) + Vec3(0, radius(0), 0);
        for (int k = 0; k < sides; ++k) {
            Vec3 p0 = at(t, k), p1 = at(t, k + 1), q0 = mid + (p0 - mid) * 0.6f, q1 = mid + (p1 - mid) * 0.6f;
            b.Tri(mid, q0, q1, wood);
            b.Quad(q0, p0, p1, q1, ring); // the outer rings, darker
        }
    }
    b.Thin();
    b.Tube({centre(0.62f) + Vec3(0, 0.4f, 0.05f), centre(0.72f) + Vec3(0, 0.62f, 0.28f)}, 0.07f, 0.03f, 5,
           bark[0], bark[1]);
    return b.Take();
}

// Creepers hanging down a wall: strands from 1 m high to the ground, leaves along them.
MeshData Vines() {
    Builder b;
    for (int s = 0; s < 6; ++s) {
        float x = -1.f + 2.f * (float(s) + FixedNoise(s) * 0.6f) / 6.f,
              bottom = 0.05f + 0.45f * FixedNoise(s + 20);
        const int steps = 7;
        for (int i = 0; i < steps; ++i) {
            float y0 = 1.f - (1.f - bottom) * float(i) / steps,
                  y1 = 1.f - (1.f - bottom) * float(i + 1) / steps;
            float x0 = x + 0.04f * std::sin(float(i) * 1.7f + float(s)),
                  x1 = x + 0.04f * std::sin(float(i + 1) * 1.7f + float(s));
            b.Quad(Vec3(x0 - 0.015f, y0, 0), Vec3(x0 + 0.015f, y0, 0), Vec3(x1 + 0.015f, y1, 0),
                   Vec3(x1 - 0.015f, y1, 0), Shade(0.6f), 0.3f);
            float dir = i % 2 ? 1.f : -1.f;
            Vec3 at(x1, y1, 0.01f);
            b.Tri(at, at + Vec3(dir * 0.13f, 0.06f, 0.02f), at + Vec3(dir * 0.06f, -0.07f, 0.04f),
                  Shade(0.8f + 0.2f * FixedNoise(s * 9 + i)), 0.3f);
        }
    }
    return b.Take();
}

MeshData Pebbles() {
    Builder b;
    for (int i = 0; i < 6; ++i) {
        float a = TAU * FixedNoise(i + 61), r = 0.45f * std::sqrt(FixedNoise(i + 71)),
              size = 0.06f + 0.08f * FixedNoise(i + 81);
        float k = 0.75f + 0.25f * FixedNoise(i + 91);
        b.Lump(Vec3(std::cos(a) * r, 0, std::sin(a) * r), size, size * 0.9f, 5, Shade(k * 0.8f), Shade(k),
               i * 13);
    }
    return b.Take();
}

// A dark crack in the ground, with two branches.
MeshData Crack() {
    Builder b;
    auto line = [&](Vec3 from, float angle, int steps, float len, float width, int seed) {
        Vec3 p = from;
        for (int i = 0; i < steps; ++i) {
            float a = angle + 0.9f * (FixedNoise(seed + i) - 0.5f);
            Vec3 f(std::cos(a), 0, std::sin(a)), s(-f.z, 0, f.x);
            Vec3 q = p + f * (len / float(steps));
            float w0 = width * (1.f - float(i) / float(steps)),
                  w1 = width * (1.f - float(i + 1) / float(steps)) + 0.005f;
            b.Quad(p - s * w0, p + s * w0, q + s * w1, q - s * w1,
                   Shade(0.35f + 0.1f * FixedNoise(seed + 3 * i)), 1.f);
            p = q;
        }
        return p;
    };
    Vec3 start(-0.9f, 0.02f, 0);
    line(start, 0.f, 7, 1.8f, 0.05f, 1);
    line(Vec3(-0.3f, 0.021f, 0.02f), 0.9f, 4, 0.7f, 0.03f, 30);
    line(Vec3(0.2f, 0.021f, -0.03f), -1.1f, 3, 0.5f, 0.025f, 60);
    return b.Take();
}

// Wind ripples in sand: wavy light bands with a shaded side.
MeshData Ripples() {
    Builder b;
    for (int r = 0; r < 5; ++r) {
        float z = -0.8f + 0.4f * float(r), len = 0.7f + 0.5f * FixedNoise(r + 4);
        const int steps = 6;
        for (int i = 0; i < steps; ++i) {
            float x0 = -len + 2 * len * float(i) / steps, x1 = -len + 2 * len * float(i + 1) / steps;
            float z0 = z + 0.06f * std::sin(x0 * 3.f + float(r)),
                  z1 = z + 0.06f * std::sin(x1 * 3.f + float(r));
            float w0 = 0.07f * std::sin(3.1416f * float(i) / steps) + 0.01f;
            float w1 = 0.07f * std::sin(3.1416f * float(i + 1) / steps) + 0.01f;
            b.Quad(Vec3(x0, 0.02f, z0 - w0), Vec3(x0, 0.025f, z0), Vec3(x1, 0.025f, z1),
                   Vec3(x1, 0.02f, z1 - w1), Shade(1.f), 1.f);
            b.Quad(Vec3(x0, 0.025f, z0), Vec3(x0, 0.02f, z0 + w0), Vec3(x1, 0.02f, z1 + w1),
                   Vec3(x1, 0.025f, z1), Shade(0.9f), 1.f);
        }
    }
    return b.Take();
}

// A dry shrub: bare twigs fanning up from one root, a few tufts at their ends.
MeshData Shrub() {
    Builder b;
    for (int i = 0; i < 11; ++i) {
        float a = TAU * (float(i) + FixedNoise(i + 5) * 0.5f) / 11.f,
              lean = 0.2f + 0.35f * FixedNoise(i + 15);
        float h = 0.35f + 0.35f * FixedNoise(i + 25);
        Vec3 out(std::cos(a), 0, std::sin(a)), side(-out.z * 0.02f, 0, out.x * 0.02f);
        Vec3 tip = out * lean + Vec3(0, h, 0);
        b.Tri(-side, side, tip, Shade(0.55f), Shade(0.55f), Shade(0.8f), 0.4f);
        if (i % 2 == 0) b.Lump(tip - Vec3(0, 0.04f, 0), 0.07f, 0.08f, 4, Shade(0.85f), Shade(1.f), i * 7);
    }
    return b.Take();
}

// Layered rock: tiers narrowing upwards, each banded; `depth` flattens it into a wall.
MeshData Layered(float depth, int tiers, int sides, int seed, float rough = 0.3f) {
    const Color bands[] = {Rgb(0.78f, 0.42f, 0.26f), Rgb(0.9f, 0.6f, 0.38f), Rgb(0.7f, 0.34f, 0.22f),
                           Rgb(0.95f, 0.75f, 0.52f)};
    Builder b;
    float y = 0, radius = 1.f;
    for (int t = 0; t < tiers; ++t) {
        float h = (t == tiers - 1 ? 0.5f : 0.3f) / float(tiers) * 3.f * (0.8f + 0.4f * FixedNoise(seed + t));
        float top = radius * (t == tiers - 1 ? 0.85f : 0.78f);
        auto at = [&](int k, float r, float yy) {
            float a = TAU * float(k % sides) / float(sides);
            float j = 1.f - rough * 0.5f + rough * FixedNoise(seed + 17 * t + (k % sides));
            return Vec3(std::cos(a) * r * j, yy, std::sin(a) * r * j * depth);
        };
        b.SolidAround(Vec3(0, y, 0));
        for (int k = 0; k < sides; ++k) {
            // Two bands per tier wall, then the ledge on top.
            float mid = y + h * 0.5f;
            b.Quad(at(k, radius, y), at(k + 1, radius, y), at(k + 1, radius * 0.97f, mid),
                   at(k, radius * 0.97f, mid), bands[(2 * t) % 4]);
            b.Quad(at(k, radius * 0.97f, mid), at(k + 1, radius * 0.97f, mid),
                   at(k + 1, radius * 0.94f, y + h), at(k, radius * 0.94f, y + h), bands[(2 * t + 1) % 4]);
            b.Quad(at(k, radius * 0.94f, y + h), at(k + 1, radius * 0.94f, y + h), at(k + 1, top, y + h),
                   at(k, top, y + h), bands[3]);
        }
        y += h;
        radius = top;
    }
    Vec3 cap(0, y, 0);
    for (int k = 0; k < sides; ++k) {
        float a0 = TAU * float(k) / float(sides), a1 = TAU * float(k + 1) / float(sides);
        float j0 = 1.f - rough * 0.5f + rough * FixedNoise(seed + 17 * (tiers - 1) + k);
        float j1 = 1.f - rough * 0.5f + rough * FixedNoise(seed + 17 * (tiers - 1) + (k + 1) % sides);
        b.Tri(cap, Vec3(std::cos(a1) * radius * j1, y, std::sin(a1) * radius * j1 * depth),
              Vec3(std::cos(a0) * radius * j0, y, std::sin(a0) * radius * j0 * depth), bands[3]);
    }
    return b.Take();
}

MeshData Drift() {
    Builder b;
    const int sides = 10;
    auto ring = [&](int k, float r, float y) {
        float a = TAU * float(k % sides) / sides;
        float j = 0.8f + 0.3f * FixedNoise(k % sides + 3);
        return Vec3(std::cos(a) * r * j * 1.6f, y, std::sin(a) * r * j);
    };
    Color low = Rgb(0.86f, 0.9f, 0.97f), high = Shade(1.f);
    b.SolidAround(Vec3(0, -0.5f, 0));
    for (int k = 0; k < sides; ++k) {
        b.Quad(ring(k, 1.f, 0.f), ring(k + 1, 1.f, 0.f), ring(k + 1, 0.6f, 0.16f), ring(k, 0.6f, 0.16f), low);
        b.Tri(Vec3(0.1f, 0.26f, 0), ring(k, 0.6f, 0.16f), ring(k + 1, 0.6f, 0.16f), high);
    }
    return b.Take();
}

MeshData IceChips() {
    Builder b;
    for (int i = 0; i < 5; ++i) {
        float a = TAU * FixedNoise(i + 201), r = 0.4f * std::sqrt(FixedNoise(i + 211)),
              size = 0.05f + 0.06f * FixedNoise(i + 221);
        b.Lump(Vec3(std::cos(a) * r, 0, std::sin(a) * r), size, size * 2.2f, 3, Shade(0.8f), Shade(1.f),
               i * 17);
    }
    return b.Take();
}

MeshData Embers() {
    Builder b;
    for (int i = 0; i < 6; ++i) {
        float a = TAU * FixedNoise(i + 301), r = 0.5f * std::sqrt(FixedNoise(i + 311)),
              size = 0.04f + 0.05f * FixedNoise(i + 321);
        b.Lump(Vec3(std::cos(a) * r, 0, std::sin(a) * r), size, size * 0.6f, 4, Shade(0.7f), Shade(1.f),
               i * 19);
    }
    return b.Take();
}

// Four stems with open five-petal heads of `petal` colour.
MeshData Flowers(Color petal) {
    Builder b;
    Color stem = Rgb(0.35f, 0.6f, 0.25f), heart = Rgb(0.98f, 0.85f, 0.3f);
    for (int i = 0; i < 4; ++i) {
        float a = TAU * FixedNoise(i + 401), r = 0.3f * std::sqrt(FixedNoise(i + 411)),
              h = 0.22f + 0.15f * FixedNoise(i + 421);
        Vec3 base(std::cos(a) * r, 0, std::sin(a) * r), head = base + Vec3(0.03f, h, 0.02f);
        b.Tri(base - Vec3(0.015f, 0, 0), base + Vec3(0.015f, 0, 0), head, stem, 0.5f);
        for (int p = 0; p < 5; ++p) {
            float p0 = TAU * float(p) / 5.f + a, p1 = p0 + TAU / 5.f * 0.8f;
            Vec3 e0 = head + Vec3(std::cos(p0) * 0.08f, 0.015f, std::sin(p0) * 0.08f);
            Vec3 e1 = head + Vec3(std::cos(p1) * 0.08f, 0.015f, std::sin(p1) * 0.08f);
            b.Tri(head, e1, e0, heart, petal, petal, 0.9f);
        }
    }
    return b.Take();
}

// Broad leaves on short stalks, tipped up from the ground (elephant ears, taro).
MeshData Leafy() {
    Builder b;
    for (int i = 0; i < 5; ++i) {
        float a = TAU * (float(i) + 0.4f * FixedNoise(i + 501)) / 5.f,
              len = 0.55f + 0.3f * FixedNoise(i + 511);
        Vec3 out(std::cos(a), 0, std::sin(a)), side(-out.z, 0, out.x);
        Vec3 base = out * 0.15f + Vec3(0, 0.25f + 0.2f * FixedNoise(i + 521), 0);
        Vec3 tip = base + out * len + Vec3(0, 0.25f * len, 0);
        b.Tri(Vec3(0), base - side * 0.02f, base + side * 0.02f, Shade(0.55f), 0.3f);
        const int steps = 3;
        for (int k = 0; k < steps; ++k) {
            float t0 = float(k) / steps, t1 = float(k + 1) / steps;
            auto width = [&](float t) { return 0.32f * len * std::sin(3.1416f * (0.15f + 0.85f * t)); };
            Vec3 m0 = base + (tip - base) * t0, m1 = base + (tip - base) * t1;
            Vec3 droop0(0, -0.08f * t0 * len, 0), droop1(0, -0.08f * t1 * len, 0);
            Color rib = Shade(0.75f + 0.25f * t1), edge = Shade(0.55f + 0.2f * t1);
            b.Tri(m0, m1, m1 + side * width(t1) + droop1, rib, rib, edge, 0.5f);
            b.Tri(m0, m1 + side * width(t1) + droop1, m0 + side * width(t0) + droop0, rib, edge, edge, 0.5f);
            b.Tri(m0, m1 - side * width(t1) + droop1, m1, rib, edge, rib, 0.5f);
            b.Tri(m0, m0 - side * width(t0) + droop0, m1 - side * width(t1) + droop1, rib, edge, edge, 0.5f);
        }
    }
    return b.Take();
}

// A few toadstools: pale stems under domed caps.
MeshData Mushrooms() {
    Builder b;
    for (int i = 0; i < 4; ++i) {
        float a = TAU * FixedNoise(i + 601), r = 0.25f * std::sqrt(FixedNoise(i + 611)),
              h = 0.08f + 0.08f * FixedNoise(i + 621);
        float cap = 0.05f + 0.05f * FixedNoise(i + 631);
        Vec3 at(std::cos(a) * r, 0, std::sin(a) * r);
        b.Quad(at + Vec3(-0.015f, 0, 0), at + Vec3(0.015f, 0, 0), at + Vec3(0.015f, h, 0),
               at + Vec3(-0.015f, h, 0), Rgb(0.95f, 0.92f, 0.85f), 0.3f);
        b.SolidAround(at + Vec3(0, h, 0));
        Vec3 top = at + Vec3(0, h + cap * 0.8f, 0);
        for (int k = 0; k < 6; ++k) {
            float a0 = TAU * float(k) / 6.f, a1 = TAU * float(k + 1) / 6.f;
            Vec3 e0 = at + Vec3(std::cos(a0) * cap, h, std::sin(a0) * cap);
            Vec3 e1 = at + Vec3(std::cos(a1) * cap, h, std::sin(a1) * cap);
            b.Tri(top, e0, e1, Shade(1.f), Shade(0.8f), Shade(0.8f));
        }
        b.Thin();
    }
    return b.Take();
}

// A closed low lump of `sides` round a middle, flattened to `height` (tree crowns).
void Crown(Builder& b, Vec3 at, float radius, float height, int sides, Color low, Color high, int seed) {
    b.SolidAround(at);
    Vec3 top = at + Vec3(0, height * 0.5f, 0), bottom = at - Vec3(0, height * 0.35f, 0);
    for (int k = 0; k < sides; ++k) {
        auto rim = [&](int i) {
            float a = TAU * float(i % sides) / float(sides);
            float r = radius * (0.8f + 0.35f * FixedNoise(seed + i % sides));
            return at +
                   Vec3(std::cos(a) * r, height * 0.1f * FixedNoise(seed + 7 * (i % sides)), std::sin(a) * r);
        };
        b.Tri(rim(k), rim(k + 1), top, high);
        b.Tri(rim(k + 1), rim(k), bottom, low);
    }
    b.Thin();
}

// A rainforest tree for the tree line beyond the walls: a tall bare trunk under stacked crowns.
MeshData Canopy() {
    Builder b;
    Color bark = Rgb(0.42f, 0.32f, 0.22f), bark2 = Rgb(0.36f, 0.27f, 0.19f);
    b.Tube({Vec3(0), Vec3(0.03f, 0.3f, 0), Vec3(0.06f, 0.62f, 0.02f)}, 0.06f, 0.035f, 5, bark, bark2);
    const Color deep = Rgb(0.16f, 0.38f, 0.17f), mid = Rgb(0.24f, 0.5f, 0.22f),
                lit = Rgb(0.36f, 0.62f, 0.28f);
    Crown(b, Vec3(0.06f, 0.68f, 0.02f), 0.36f, 0.34f, 7, deep, mid, 3);
    Crown(b, Vec3(-0.2f, 0.5f, 0.14f), 0.26f, 0.3f, 6, deep, lit, 13);
    Crown(b, Vec3(0.26f, 0.54f, -0.12f), 0.24f, 0.28f, 6, deep, lit, 23);
    Crown(b, Vec3(0.02f, 0.9f, 0.0f), 0.24f, 0.26f, 6, mid, lit, 33);
    return b.Take();
}

} // namespace

void RegisterCoverMeshes() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::pair<const char*, MeshData (*)()> meshes[] = {
        {"Cover/Grass", Grass},
        {"Cover/Fern", Fern},
        {"Cover/Clover", Clover},
        {"Cover/Leaves", Leaves},
        {"Cover/Moss", Moss},
        {"Cover/Ash", Ash},
        {"Cover/Roots", Roots},
        {"Cover/Log", Log},
        {"Cover/Vines", Vines},
        {"Cover/Pebbles", Pebbles},
        {"Cover/Crack", Crack},
        {"Cover/Ripples", Ripples},
        {"Cover/Shrub", Shrub},
        {"Cover/Mesa", [] { return Layered(1.f, 3, 9, 5); }},
        {"Cover/Cliff", [] { return Layered(0.3f, 4, 10, 11); }},
        {"Cover/Slab", [] { return Layered(0.7f, 2, 7, 23, 0.7f); }},
        {"Cover/Leafy", Leafy},
        {"Cover/Canopy", Canopy},
        {"Cover/Mushrooms", Mushrooms},
        {"Cover/Drift", Drift},
        {"Cover/IceChips", IceChips},
        {"Cover/Embers", Embers},
        {"Cover/FlowersYellow", [] { return Flowers(Rgb(1.f, 0.86f, 0.25f)); }},
        {"Cover/FlowersPink", [] { return Flowers(Rgb(0.96f, 0.5f, 0.7f)); }},
        {"Cover/FlowersWhite", [] { return Flowers(Rgb(0.97f, 0.97f, 0.95f)); }},
        {"Cover/FlowersBlue", [] { return Flowers(Rgb(0.5f, 0.62f, 0.98f)); }},
    };
    for (const auto& [name, build] : meshes)
        engine::Meshes::Add(name, build());
}

} // namespace Morvane
