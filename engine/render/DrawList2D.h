#pragma once
// The 2D draw list: what the UI layer hands the renderer each frame. Quads in window
// pixels (origin top-left, y down), in draw order, each with a texture (0 = plain colour)
// and UVs. Text is quads over a glyph-atlas texture; radial fills are triangle fans.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

using TextureId = uint32_t; // 0 = none (white)

struct Vertex2D {
    Vec2 pos; // window pixels
    Vec2 uv;
    Color color;
};

struct DrawCmd2D {
    TextureId texture = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    // Scissor rectangle in window pixels (scroll views); w <= 0 means none.
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCmd2D> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

} // namespace engine
