#pragma once
// The GLES 3.0 renderer. Needs a current context (Window::Create makes one); every draw of
// the 3D passes is instanced per batch of the scene view: the sun's shadow map first, then
// the sky, the toon-lit opaque batches, the outline hulls, the blended batches, and the UI
// on top.
#include <map>
#include <memory>

#include "engine/render/Renderer.h"

namespace engine {

class GlRenderer final : public Renderer {
public:
    // Null (with `error`) when the shaders do not compile on this context.
    static std::unique_ptr<GlRenderer> Create(std::string* error);
    ~GlRenderer() override;

    TextureId CreateTexture(int width, int height, const uint8_t* rgba) override;
    TextureId CreateTiledTexture(int width, int height, const uint8_t* rgba) override;
    void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) override;
    void DestroyTexture(TextureId id) override;
    // The last rendered frame (kept off screen, so this works before or after swapping).
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    // Reads a render texture back (tests, tools).
    bool ReadTexture(TextureId id, std::vector<uint8_t>& rgba, int& width, int& height);

protected:
    void BeginFrame() override;
    bool BeginTexturePass(TextureId& into, int width, int height) override;
    void EndTexturePass() override;
    bool BeginScenePass(int width, int height) override;
    void EndScenePass() override;
    void DrawView(const SceneView& view, int width, int height, bool clearTransparent) override;
    void DrawUi(const DrawList2D& ui, int width, int height) override;
    void EndFrame() override;

private:
    GlRenderer() = default;
    struct Impl;
    std::unique_ptr<Impl> _gl;
};

} // namespace engine
