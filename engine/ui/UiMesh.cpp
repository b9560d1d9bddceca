/*
 * Gathers triangles into shared vertex and index lists, cut into draw commands by texture and
 * clip. Begin sets the state for the shapes that follow and notes whether a new command is needed,
 * but the command is opened only when geometry arrives, so an element that draws nothing adds
 * none. Positions are transformed on the way in and flipped from y up to y down.
 */
#include "engine/ui/UiMesh.h"

#include <algorithm>

namespace engine {

void UiMeshBuilder::Begin(const Mat4& m, TextureId texture, const UiClip& clip, float alpha) {
    _matrix = _projective ? _view * m : m;
    _alpha = alpha;
    // A new matrix or alpha needs no new command, as Vertex bakes both into the vertices.
    if (texture != _texture || clip.on != _clip.on || (clip.on && !(clip.rect == _clip.rect)) ||
        _out.commands.empty())
        _needCommand = true;
    _texture = texture;
    _clip = clip;
}

void UiMeshBuilder::EnsureCommand() {
    if (!_needCommand) return;
    DrawCmd2D cmd;
    cmd.texture = _texture;
    cmd.firstIndex = uint32_t(_out.indices.size());
    if (_clip.on) {
        cmd.clipX = _clip.rect.x;
        // Flips the clip's top edge: with a height of 1080, y = 100 and h = 200, clipY is 780.
        cmd.clipY = _screenHeight - (_clip.rect.y + _clip.rect.h);
        cmd.clipW = std::max(_clip.rect.w, 0.001f);
        cmd.clipH = std::max(_clip.rect.h, 0.001f);
    }
    _out.commands.push_back(cmd);
    _needCommand = false;
}

float UiMeshBuilder::PixelsPerUnit(const Mat4& m) const {
    if (!_projective) return glm::length(Vec3(m[0]));
    Mat4 full = _view * m;
    Vec4 a = full * Vec4(0, 0, 0, 1), b = full * Vec4(1, 0, 0, 1);
    // A point at or behind the eye has no usable projection; Text draws nothing on a scale of 0.
    if (a.w <= 1e-6f || b.w <= 1e-6f) return 0;
    return glm::length(Vec2(b) / b.w - Vec2(a) / a.w);
}

uint32_t UiMeshBuilder::Vertex(Vec2 local, Vec2 uv, Color color) {
    Vec4 p = _matrix * Vec4(local, 0, 1);
    if (_projective && p.w > 1e-6f) p /= p.w;
    color.a *= _alpha;
    _out.vertices.push_back(Vertex2D{{p.x, _screenHeight - p.y}, {uv.x, 1 - uv.y}, color});
    return uint32_t(_out.vertices.size() - 1);
}

void UiMeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    EnsureCommand();
    _out.indices.insert(_out.indices.end(), {a, b, c});
    _out.commands.back().indexCount += 3;
}

void UiMeshBuilder::Quad(Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color color) {
    EnsureCommand();
    uint32_t a = Vertex(lo, uvLo, color);
    uint32_t b = Vertex({lo.x, hi.y}, {uvLo.x, uvHi.y}, color);
    uint32_t c = Vertex(hi, uvHi, color);
    uint32_t d = Vertex({hi.x, lo.y}, {uvHi.x, uvLo.y}, color);
    Triangle(a, b, c);
    Triangle(a, c, d);
}

// Makes n - 2 triangles that share pts[0], so the points must go round a convex outline in order.
// Texture coordinates are each point's place in f: x = 50 in a width of 200 from 0 gives 0.25.
void UiMeshBuilder::Fan(const Vec2* pts, size_t n, const UiRect& f, Color color) {
    if (n < 3) return;
    EnsureCommand();
    auto uvOf = [&](Vec2 p) {
        return Vec2(f.w != 0 ? (p.x - f.x) / f.w : 0, f.h != 0 ? (p.y - f.y) / f.h : 0);
    };
    uint32_t first = Vertex(pts[0], uvOf(pts[0]), color);
    uint32_t prev = Vertex(pts[1], uvOf(pts[1]), color);
    for (size_t i = 2; i < n; ++i) {
        uint32_t cur = Vertex(pts[i], uvOf(pts[i]), color);
        Triangle(first, prev, cur);
        prev = cur;
    }
}

} // namespace engine
