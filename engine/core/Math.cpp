#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color Color::Lerp(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Quat QuatFromEuler(const Vec3& degrees) {
    Vec3 r = glm::radians(degrees);
    Quat qy = glm::angleAxis(r.y, VEC3_UP);
    Quat qx = glm::angleAxis(r.x, VEC3_RIGHT);
    Quat qz = glm::angleAxis(r.z, VEC3_FORWARD);
    return qy * qx * qz;
}

Vec3 EulerFromQuat(const Quat& q) {
    // Inverse of QuatFromEuler (Y * X * Z).
    Mat4 m = glm::mat4_cast(q);
    // glm indexes the column first; for this order, column 2, row 1 holds minus the sine of x.
    float sx = -m[2][1];
    // Rounding can leave the sine just past 1, where asin returns NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near x = 90 or -90 degrees, Y and Z turn about the same axis, so z is set to 0 and y
        // carries the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0) deg[i] += 360.f;
    return deg;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // Forward parallel to up gives no right axis. With both at (0, 1, 0), this substitute yields
    // (1, 0, 0).
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, -1), f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself prevents overshoot: from 0 to 10 by 3 gives 3, 6, 9, 10.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

} // namespace engine

#include "engine/core/Screen.h"

namespace engine {
namespace {
int g_screenW = Screen::REFERENCE_WIDTH, g_screenH = Screen::REFERENCE_HEIGHT;
bool g_highQuality = false, g_highQualityOffered = false;
} // namespace
int Screen::width() {
    return g_screenW;
}
int Screen::height() {
    return g_screenH;
}
void Screen::SetSize(int w, int h) {
    g_screenW = w > 0 ? w : 1;
    g_screenH = h > 0 ? h : 1;
}
bool Screen::highQuality() {
    return g_highQuality;
}
void Screen::SetHighQuality(bool on) {
    g_highQuality = on;
}
bool Screen::highQualityOffered() {
    return g_highQualityOffered;
}
void Screen::SetHighQualityOffered(bool offered) {
    g_highQualityOffered = offered;
}
} // namespace engine
