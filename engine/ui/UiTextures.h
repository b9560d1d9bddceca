#pragma once
// Textures for the UI. The UI never talks to the GPU: the renderer implements
// UiTextureProvider, and headless runs use NullTextureProvider, which hands out ids and
// keeps the pixels it was given (tests read them back).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/DrawList2D.h"

namespace engine {

class UiTextureProvider {
public:
    virtual ~UiTextureProvider() = default;
    // A new RGBA8 texture (rows top to bottom); never 0 on success.
    virtual TextureId CreateTexture(int width, int height, const uint8_t* rgba) = 0;
    // Replaces the whole contents of a texture made by CreateTexture (same size).
    virtual void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) = 0;
    virtual void DestroyTexture(TextureId id) {}
};

class NullTextureProvider final : public UiTextureProvider {
public:
    struct Texture {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        int updates = 0;
    };
    TextureId CreateTexture(int width, int height, const uint8_t* rgba) override;
    void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) override;
    void DestroyTexture(TextureId id) override { _textures.erase(id); }
    const Texture* Find(TextureId id) const;
    size_t Count() const { return _textures.size(); }

private:
    std::map<TextureId, Texture> _textures;
    TextureId _next = 0;
};

struct UiTexture {
    TextureId id = 0;
    int width = 0, height = 0;
};

// Built-in sprites drawn by code: anti-aliased shapes made once per provider.
enum class UiShape { Sprite, RoundedRect, Circle };

// Image files by resource path (PNG, JPEG, decoded with stb_image) and the built-in shapes,
// each created once. A missing or broken file is reported once, with its path, and draws as
// a plain rectangle.
class UiTextureCache {
public:
    explicit UiTextureCache(UiTextureProvider& provider) : _provider(provider) {}
    UiTexture Get(const std::string& resourcePath);
    UiTexture Shape(UiShape shape);
    // Texels of the corner radius in the rounded-rectangle texture (its 9-slice border).
    static constexpr int ROUNDED_RADIUS = 32;
    UiTextureProvider& provider() { return _provider; }

private:
    UiTextureProvider& _provider;
    std::map<std::string, UiTexture> _byPath;
    UiTexture _shapes[3];
};

} // namespace engine
