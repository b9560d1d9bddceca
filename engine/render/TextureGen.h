#pragma once
// Textures made from code, never painted: the soft sprites of shadows, particles and decals,
// and surfaces described by small recipes under content/ (ground of grass, dirt, sand, snow
// or lava rock). Every generated texture tiles seamlessly; the same recipe and seed always
// give the same pixels. A recipe's alpha is its glow: below 255 the surface shines by
// itself (lava in the cracks) whatever the light.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

// RGBA8 square images, `size` pixels a side.
std::vector<uint8_t> RadialSprite(int size, float inner);
std::vector<uint8_t> GlowSprite(int size);
std::vector<uint8_t> DecalSprite(int size);
// A team ring: a bright rim with a dark edge outside it (it reads on light and dark ground)
// over a faint glow that fades toward the centre.
std::vector<uint8_t> RingSprite(int size, bool pointer = false);
// A warning strip, `width` x `height` texels: bright soft sides, soft ends and chevrons
// pointing to the top row (the strip's far end).
std::vector<uint8_t> LaneSprite(int width, int height);

struct TextureRecipe {
    int size = 256;
    int seed = 1;
    Color base{0.45f, 0.65f, 0.3f, 1};
    Color dark{0.3f, 0.5f, 0.22f, 1};
    Color light{0.6f, 0.78f, 0.4f, 1};
    Color accent{0.9f, 0.85f, 0.5f, 1}; // pebbles, flowers, glowing cracks
    float patches = 0.7f;               // broad light and dark patches
    float scale = 4;                    // patches across the tile
    float grain = 0.4f;                 // fine speckle
    float blades = 0;                   // grass strokes
    float pebbles = 0;                  // small stones
    float cracks = 0;                   // dark cell edges (dry dirt, rock)
    float glowCracks = 0;               // cracks that glow in the accent colour (lava)
    float ripples = 0;                  // wind ripples (sand)
    float sparkle = 0;                  // glints (snow)
    void Describe(FieldVisitor& v);
};

std::vector<uint8_t> GenerateTexture(const TextureRecipe& r);

} // namespace engine
