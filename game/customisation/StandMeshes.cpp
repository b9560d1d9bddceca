#include "game/customisation/StandMeshes.h"

#include <cmath>
#include <cstdint>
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
constexpr int SIDES = 28;

Color Scaled(const Color& c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, c.a);
}

// One ring of a lathe profile: its radius and height, and the colour of the band from the
// previous ring up to this one, for the given side.
struct Ring {
    float radius, height;
    Color (*colour)(int side);
};

Vec3 OnRing(float radius, float height, int side) {
    const float a = TAU * float(side) / float(SIDES);
    return {radius * std::cos(a), height, radius * std::sin(a)};
}

// A flat-shaded triangle whose face looks along `outward`.
void Tri(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, const Color& colour) {
    Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    if (glm::dot(n, outward) < 0) {
        std::swap(b, c);
        n = -n;
    }
    for (const Vec3& p : {a, b, c}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.colors.push_back(colour);
        m.uvs.emplace_back(0);
        m.indices.push_back(uint32_t(m.positions.size() - 1));
    }
}

// Turns a profile (from the outer foot up and in to the axis) about the vertical.
MeshData Lathe(const std::vector<Ring>& profile) {
    MeshData m;
    for (size_t i = 1; i < profile.size(); ++i) {
        const Ring& lo = profile[i - 1];
        const Ring& hi = profile[i];
        for (int s = 0; s < SIDES; ++s) {
            const Vec3 a = OnRing(lo.radius, lo.height, s), b = OnRing(lo.radius, lo.height, s + 1);
            const Vec3 c = OnRing(hi.radius, hi.height, s + 1), d = OnRing(hi.radius, hi.height, s);
            // Outward across the profile: its direction turned a quarter away from the axis.
            const Vec3 mid = (a + b + c + d) * 0.25f;
            const Vec3 radial = glm::normalize(Vec3(mid.x, 0, mid.z));
            const Vec3 out = radial * (hi.height - lo.height) + Vec3(0, lo.radius - hi.radius, 0);
            const Color colour = hi.colour(s);
            Tri(m, a, b, c, out, colour);
            Tri(m, a, c, d, out, colour);
        }
    }
    m.ComputeBounds();
    return m;
}

// Dressed stone blocks: each side a slightly different warm grey.
Color Stone(int side) {
    return Scaled(Color(0.74f, 0.69f, 0.62f), 0.88f + 0.2f * FixedNoise(side + 7));
}
Color StoneDark(int side) {
    return Scaled(Color(0.56f, 0.52f, 0.48f), 0.9f + 0.15f * FixedNoise(side + 41));
}
Color Gold(int) {
    return Color(0.98f, 0.74f, 0.26f);
}
Color GoldShade(int) {
    return Color(0.82f, 0.55f, 0.16f);
}
// Planks of four sides each, alternating light and dark wood, so a turn shows.
Color Plank(int side) {
    const int plank = side / 4;
    const Color wood = plank % 2 ? Color(0.55f, 0.33f, 0.18f) : Color(0.66f, 0.42f, 0.23f);
    return Scaled(wood, 0.94f + 0.1f * FixedNoise(plank + 3));
}
Color PlankInner(int side) {
    return Scaled(Plank(side), 0.9f);
}

MeshData Plinth() {
    return Lathe({{1.9f, 0, StoneDark},
                  {1.9f, 0.07f, StoneDark},
                  {1.78f, 0.12f, Stone},
                  {1.74f, 0.3f, Stone},
                  {1.82f, 0.34f, StoneDark},
                  {1.82f, 0.38f, StoneDark},
                  {1.7f, 0.4f, Stone},
                  {0, 0.4f, Stone}});
}

MeshData Turntable() {
    return Lathe({{1.66f, 0.4f, GoldShade},
                  {1.66f, 0.43f, Gold},
                  {1.6f, STAND_TOP, Gold},
                  {1.5f, STAND_TOP, GoldShade},
                  {1.05f, STAND_TOP, Plank},
                  {0.5f, STAND_TOP, PlankInner},
                  {0, STAND_TOP, Plank}});
}

// A unit disc of light: full at the centre, half at mid radius, nothing at the rim. `standing`
// picks the plane: false for a pool lying on the ground, true for a halo facing -z.
MeshData Glow(bool standing) {
    MeshData m;
    const float radii[] = {0, 0.35f, 0.7f, 1};
    const float alphas[] = {1, 0.7f, 0.28f, 0};
    auto at = [&](int ring, int side) {
        const Vec3 p = OnRing(radii[ring], 0, side);
        return standing ? Vec3(p.x, p.z, 0) : p;
    };
    const Vec3 facing = standing ? Vec3(0, 0, -1) : Vec3(0, 1, 0);
    auto vertex = [&](const Vec3& p, int ring) {
        m.positions.push_back(p);
        m.normals.push_back(facing);
        m.colors.emplace_back(1, 1, 1, alphas[ring]);
        m.uvs.emplace_back(0);
        return uint32_t(m.positions.size() - 1);
    };
    for (int ring = 1; ring < 4; ++ring)
        for (int s = 0; s < SIDES; ++s) {
            const uint32_t a = vertex(at(ring - 1, s), ring - 1), b = vertex(at(ring - 1, s + 1), ring - 1);
            const uint32_t c = vertex(at(ring, s + 1), ring), d = vertex(at(ring, s), ring);
            // Both windings: seen from either side.
            for (uint32_t i : {a, b, c, a, c, d, a, c, b, a, d, c})
                m.indices.push_back(i);
        }
    m.ComputeBounds();
    return m;
}

} // namespace

void RegisterStandMeshes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Meshes::Add("Stand/Plinth", Plinth());
    engine::Meshes::Add("Stand/Turntable", Turntable());
    engine::Meshes::Add("Stand/Pool", Glow(false));
    engine::Meshes::Add("Stand/Halo", Glow(true));
}

} // namespace Morvane
