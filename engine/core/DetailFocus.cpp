#include "engine/core/DetailFocus.h"

#include "engine/core/Time.h"

namespace engine {

namespace {
Vec3 g_point{0};
float g_radius = 0;
} // namespace

void DetailFocus::Set(const Vec3& point, float radius) {
    g_point = point;
    g_radius = radius;
}

bool DetailFocus::IsFar(const Vec3& p) {
    if (g_radius <= 0) return false;
    const float dx = p.x - g_point.x, dz = p.z - g_point.z;
    return dx * dx + dz * dz > g_radius * g_radius;
}

const Vec3& DetailFocus::Point() {
    return g_point;
}

float DetailFocus::Radius() {
    return g_radius;
}

bool DetailFocus::OnTurn(int slot, int interval) {
    return (Time::frameCount() + slot) % interval == 0;
}

} // namespace engine
