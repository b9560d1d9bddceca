#pragma once
// The GLES 3.0 renderer. Needs a current context (Window::Create makes one); every draw of
// the 3D passes is instanced per batch of the scene view, then the UI is drawn on top.
#include <map>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace engine {

// A GL program from vertex and fragment shader sources, or 0 with the compiler's or linker's
// log added to `error`. No shader object outlives it, whichever step fails.
unsigned LinkShaderProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

class GlRenderer final : public Renderer {
public:
    // Null (with `error`) when the shaders do not compile on this context.
    static std::unique_ptr<GlRenderer> Create(std::string* error);
    ~GlRenderer() override;

    TextureId CreateTexture(int width, int height, const uint8_t* rgba) override;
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
    void DrawView(const SceneView& view, int width, int height, bool clearTransparent) override;
    void DrawUi(const DrawList2D& ui, int width, int height) override;
    void EndFrame() override;

private:
    GlRenderer() = default;
    struct Impl;
    std::unique_ptr<Impl> _gl;
};

} // namespace engine
