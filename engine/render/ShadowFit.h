#pragma once
// Where the sun's shadow map looks: an orthographic box along the light around the slice of
// the camera's view that shadows cover (the first `distance` metres), squared, and moved in
// whole texels so that shadow edges do not crawl as the camera follows the player.
#include "engine/render/RenderQueue.h"

namespace engine {

inline constexpr int SHADOW_MAP_SIZE = 1024;

ShadowParams FitShadow(const Mat4& view, const Mat4& projection, const Vec3& lightDirection, float nearClip,
                       float farClip, float distance);

} // namespace engine
