/*
 * Supplies the UI's textures. UiTextureCache loads image files or computes shape pixels on first
 * request, creates the texture through its provider and returns the stored result afterwards.
 * NullTextureProvider stands in for a renderer by keeping the pixels in memory. Id 0 means no
 * texture throughout.
 */
#include "engine/ui/UiTextures.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

TextureId NullTextureProvider::CreateTexture(int width, int height, const uint8_t* rgba) {
    Texture t{width, height, {}, 0};
    // Four bytes per pixel, so 2 x 2 takes 16. Null pixels leave the buffer empty, though the size
    // is kept.
    if (rgba) t.rgba.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    // Incremented first, so ids start at 1 and 0 stays free.
    _textures[++_next] = std::move(t);
    return _next;
}

void NullTextureProvider::UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) {
    auto it = _textures.find(id);
    if (it == _textures.end()) return;
    it->second.width = width;
    it->second.height = height;
    it->second.rgba.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    ++it->second.updates;
}

const NullTextureProvider::Texture* NullTextureProvider::Find(TextureId id) const {
    auto it = _textures.find(id);
    return it == _textures.end() ? nullptr : &it->second;
}

UiTexture UiTextureCache::Get(const std::string& path) {
    if (path.empty()) return {};
    if (auto it = _byPath.find(path); it != _byPath.end()) return it->second;
    UiTexture tex;
    auto file = Resources::FindFile(path, {".png", ".jpg", ".jpeg"});
    if (!file) {
        Debug::LogError("[UI] image '" + path + "' not found (.png/.jpg under the content roots)");
    } else {
        int w = 0, h = 0, n = 0;
        // The last argument forces four channels whatever the file has; n receives the file's own
        // count.
        stbi_uc* px = stbi_load(file->string().c_str(), &w, &h, &n, 4);
        if (!px) {
            Debug::LogError("[UI] cannot decode image " + file->string() + ": " + stbi_failure_reason());
        } else {
            // The provider must be done with px when it returns, as the buffer is freed next.
            tex = {_provider.CreateTexture(w, h, px), w, h};
            stbi_image_free(px);
        }
    }
    // Failures are stored too, with id 0, which keeps a missing image from being searched for and
    // logged on every call.
    _byPath[path] = tex;
    return tex;
}

namespace {
// Coverage of a pixel by a shape given its signed distance (negative inside), one-pixel ramp.
uint8_t Coverage(float signedDistance) {
    // Distance -0.5 gives 255, 0 gives 127 and 0.5 gives 0.
    return uint8_t(std::clamp(0.5f - signedDistance, 0.f, 1.f) * 255.f);
}

std::vector<uint8_t> ShapePixels(UiShape shape, int size) {
    // White everywhere; only alpha is written below, so the vertex colour can tint the shape.
    std::vector<uint8_t> px(size_t(size) * size * 4, 255);
    float c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float fx = x + 0.5f - c, fy = y + 0.5f - c, d;
            if (shape == UiShape::Circle) {
                d = std::sqrt(fx * fx + fy * fy) - c;
            } else { // a square with fully rounded corners, cut into 9 slices when drawn
                float r = UiTextureCache::ROUNDED_RADIUS - 0.5f;
                // With c = 32 and r = 31.5, the outer pixel of a middle row has qx = 31, qy = 0
                // and d = -0.5, so it is fully opaque. The corner pixel has d of about 12.3 and is
                // clear.
                float qx = std::max(std::abs(fx) - (c - r), 0.f), qy = std::max(std::abs(fy) - (c - r), 0.f);
                d = std::sqrt(qx * qx + qy * qy) - r;
            }
            px[(size_t(y) * size + x) * 4 + 3] = Coverage(d);
        }
    return px;
}
} // namespace

UiTexture UiTextureCache::Shape(UiShape shape) {
    if (shape == UiShape::Sprite) return {};
    UiTexture& t = _shapes[int(shape)];
    // Id 0 marks a shape not made yet.
    if (t.id == 0) {
        int size = shape == UiShape::Circle ? 256 : ROUNDED_RADIUS * 2;
        auto px = ShapePixels(shape, size);
        t = {_provider.CreateTexture(size, size, px.data()), size, size};
    }
    return t;
}

} // namespace engine
