/*
 * Builds the built-in meshes as plain vertex and index arrays. The round shapes are profiles of
 * (radius, height) points: Arc makes the curved ones, Lathe spins them around Y and adds flat caps
 * where asked. The box, plane and quad are written out corner by corner. Vertices go in through
 * Vert and triangles through Tri, so positions, normals, uvs and colours stay the same length, and
 * the faces wind counter-clockwise seen from outside or in front.
 */
#include <cmath>

#include "engine/render/Mesh.h"

namespace engine {

namespace {
constexpr float PI = 3.14159265358979f;

void Tri(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t Vert(MeshData& m, Vec3 p, Vec3 n, Vec2 uv = {0, 0}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(Color::White());
    return uint32_t(m.positions.size() - 1);
}

// A surface of revolution around Y from a profile of (radius, height) points, bottom to top.
MeshData Lathe(const std::vector<Vec2>& profile, int segments, bool capBottom, bool capTop) {
    MeshData m;
    // The profile needs at least two points, since v divides by rows - 1, and segments must be
    // above 0. A row gets segments + 1 vertices: the last repeats the first position with u = 1,
    // so the texture does not wrap backwards across the seam.
    int rows = int(profile.size());
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * PI * float(s) / float(segments);
            Vec3 dir(std::sin(a), 0, std::cos(a));
            Vec3 p = dir * profile[size_t(r)].x + Vec3(0, profile[size_t(r)].y, 0);
            Vert(m, p, dir, {float(s) / float(segments), float(r) / float(rows - 1)});
        }
    int stride = segments + 1;
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = uint32_t(r * stride + s), b = a + 1, c = a + uint32_t(stride), d = c + 1;
            Tri(m, a, b, d);
            Tri(m, a, d, c);
        }
    auto cap = [&](float y, float radius, bool up) {
        uint32_t centre = Vert(m, {0, y, 0}, {0, up ? 1.f : -1.f, 0});
        uint32_t first = uint32_t(m.positions.size());
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * PI * float(s) / float(segments);
            Vert(m, {std::sin(a) * radius, y, std::cos(a) * radius}, {0, up ? 1.f : -1.f, 0});
        }
        for (int s = 0; s < segments; ++s) {
            uint32_t a = first + uint32_t(s), b = a + 1;
            if (up)
                Tri(m, centre, a, b);
            else
                Tri(m, centre, b, a);
        }
    };
    if (capBottom) cap(profile.front().y, profile.front().x, false);
    if (capTop) cap(profile.back().y, profile.back().x, true);
    m.MakeFlat();
    return m;
}

std::vector<Vec2> Arc(float radius, float centreY, float fromAngle, float toAngle, int steps) {
    std::vector<Vec2> out;
    for (int i = 0; i <= steps; ++i) {
        float a = fromAngle + (toAngle - fromAngle) * float(i) / float(steps);
        float r = std::cos(a) * radius;
        // cos(PI / 2) in floats is not quite 0; without the snap the pole would be a tiny ring,
        // perhaps of negative radius.
        out.emplace_back(std::abs(r) < 1e-5f ? 0.f : r, centreY + std::sin(a) * radius); // exact poles
    }
    return out;
}
} // namespace

MeshData BuildBox() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        // For n = (1, 0, 0), u is Y and v comes out as Z. The top and bottom faces take X for u
        // instead, as a u parallel to n would make v zero.
        Vec3 v = glm::cross(n, u);
        uint32_t base = uint32_t(m.positions.size());
        Vec3 c = n * 0.5f;
        Vert(m, c - u * 0.5f - v * 0.5f, n, {0, 0});
        Vert(m, c + u * 0.5f - v * 0.5f, n, {1, 0});
        Vert(m, c + u * 0.5f + v * 0.5f, n, {1, 1});
        Vert(m, c - u * 0.5f + v * 0.5f, n, {0, 1});
        // Winding counter-clockwise seen from outside.
        if (glm::dot(glm::cross(u, v), n) > 0) {
            Tri(m, base, base + 1, base + 2);
            Tri(m, base, base + 2, base + 3);
        } else {
            Tri(m, base, base + 2, base + 1);
            Tri(m, base, base + 3, base + 2);
        }
    }
    m.ComputeBounds();
    return m;
}

MeshData BuildSphere(int segments, int rings) {
    MeshData m = Lathe(Arc(0.5f, 0, -PI / 2, PI / 2, rings), segments, false, false);
    return m;
}

MeshData BuildCapsule(int segments, int rings) {
    // Radius 0.5, height 2 like the editor's capsule, scaled into the unit cube's height of 1
    // would look odd; keep the familiar 1 x 2 x 1 proportions.
    auto profile = Arc(0.5f, -0.5f, -PI / 2, 0, rings / 2);
    // With rings = 8 each half has 4 steps and 5 points. The two arcs end and start at radius 0.5,
    // at heights -0.5 and 0.5, and Lathe joins those two rows into the straight wall. rings must
    // be at least 2, or Arc divides by zero steps.
    auto top = Arc(0.5f, 0.5f, 0, PI / 2, rings / 2);
    profile.insert(profile.end(), top.begin(), top.end());
    return Lathe(profile, segments, false, false);
}

MeshData BuildCylinder(int segments) {
    return Lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, segments, true, true);
}

MeshData BuildCone(int segments) {
    return Lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, segments, true, false);
}

MeshData BuildPlane() {
    MeshData m;
    Vec3 n(0, 1, 0);
    Vert(m, {-5, 0, -5}, n, {0, 0});
    Vert(m, {5, 0, -5}, n, {1, 0});
    Vert(m, {5, 0, 5}, n, {1, 1});
    Vert(m, {-5, 0, 5}, n, {0, 1});
    // The order 0, 2, 1 makes the face point up; 0, 1, 2 would face down.
    Tri(m, 0, 2, 1);
    Tri(m, 0, 3, 2);
    m.ComputeBounds();
    return m;
}

MeshData BuildQuad() {
    MeshData m;
    Vec3 n(0, 0, 1);
    Vert(m, {-0.5f, -0.5f, 0}, n, {0, 1});
    Vert(m, {0.5f, -0.5f, 0}, n, {1, 1});
    Vert(m, {0.5f, 0.5f, 0}, n, {1, 0});
    Vert(m, {-0.5f, 0.5f, 0}, n, {0, 0});
    Tri(m, 0, 1, 2);
    Tri(m, 0, 2, 3);
    m.ComputeBounds();
    return m;
}

} // namespace engine
