#include "engine/render/ShadowFit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
constexpr float CASTER_REACH = 60; // metres towards the sun that casters may stand beyond the view
constexpr float SIZE_STEP = 4;     // the box grows and shrinks in steps, so texels keep their size

Vec3 Unproject(const Mat4& inv, float x, float y, float z) {
    Vec4 p = inv * Vec4(x, y, z, 1);
    return Vec3(p) / p.w;
}
} // namespace

ShadowParams FitShadow(const Mat4& view, const Mat4& projection, const Vec3& lightDirection, float nearClip,
                       float farClip, float distance) {
    ShadowParams out;
    float n = std::max(nearClip, 1e-4f), f = std::max(farClip, n + 1e-3f);
    if (distance <= 0 || glm::length(lightDirection) < 1e-6f) return out;
    Mat4 inv = glm::inverse(projection * view);
    float t = std::clamp((distance - n) / (f - n), 0.f, 1.f);
    Vec3 corners[8];
    int k = 0;
    for (float x : {-1.f, 1.f})
        for (float y : {-1.f, 1.f}) {
            Vec3 a = Unproject(inv, x, y, -1), b = Unproject(inv, x, y, 1);
            corners[k++] = a;
            corners[k++] = a + (b - a) * t;
        }
    // The light's rotation alone: a box moved in whole texels of this space is moved in whole
    // texels of the world.
    Vec3 dir = glm::normalize(lightDirection);
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 lightView = glm::lookAt(Vec3(0), dir, up);
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vec3& c : corners) {
        Vec3 p = Vec3(lightView * Vec4(c, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    float side = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / SIZE_STEP) * SIZE_STEP;
    float texel = side / float(SHADOW_MAP_SIZE);
    Vec2 mid = (Vec2(lo) + Vec2(hi)) * 0.5f;
    mid = glm::floor(mid / texel) * texel;
    Mat4 proj = glm::ortho(mid.x - side / 2, mid.x + side / 2, mid.y - side / 2, mid.y + side / 2,
                           -hi.z - CASTER_REACH, -lo.z + 1.f);
    out.enabled = true;
    out.viewProj = proj * lightView;
    return out;
}

} // namespace engine
