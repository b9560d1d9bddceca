#pragma once
// The renderer: draws the world through the screen camera, render-texture cameras into their
// textures, then the UI's 2D draw list on top. GlRenderer talks to GLES 3.0; NullRenderer
// makes no GL call at all but plans the same draws and counts them, for tests and headless
// runs. Both hand out texture ids the UI can use.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderQueue.h"

namespace engine {

class Camera;

struct FrameStats {
    int drawCalls = 0;     // every draw of the frame
    int meshDrawCalls = 0; // instanced batches of the 3D passes (shadow map, outlines and effects included)
    int uiDrawCalls = 0;
    int skyDrawCalls = 0;
    int shadowDrawCalls = 0;  // of meshDrawCalls: the sun's shadow map
    int outlineDrawCalls = 0; // of meshDrawCalls: outline hulls
    int instances = 0;
    int triangles = 0;
    int culled = 0;
    int renderTextures = 0; // render-texture passes drawn this frame
    long frames = 0;        // frames rendered so far
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // One frame: render textures first, then the screen camera, then `ui` (may be null).
    void Render(World& world, const DrawList2D* ui);
    // At load, what the first frames would do otherwise: makes the built-in sprites and every
    // texture recipe in `recipeFolder` (the grounds of all arenas), and draws one small view
    // with a batch of each kind off screen, so the driver prepares every program and draw
    // state before play (some compile a state only when it is first drawn).
    void Prewarm(std::string_view recipeFolder = "Materials");
    // Renders `camera`'s view of `subject` (null: everything) into a texture of that size;
    // reuses `into` when it is a render texture of the same size. 0 on failure.
    TextureId RenderToTexture(World& world, const Camera& camera, GameObject* subject, int width, int height,
                              bool transparentBackground = true, TextureId into = 0);

    // False for a renderer that plans and counts but never draws a pixel.
    virtual bool ShowsPixels() const { return true; }
    // RGBA8 textures, rows top to bottom; never 0 on success.
    virtual TextureId CreateTexture(int width, int height, const uint8_t* rgba) = 0;
    // A texture that repeats beyond its edges and is filtered smoothly at a distance (ground).
    virtual TextureId CreateTiledTexture(int width, int height, const uint8_t* rgba) {
        return CreateTexture(width, height, rgba);
    }
    virtual void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) = 0;
    virtual void DestroyTexture(TextureId id) = 0;
    // A PNG/JPEG by resource path, decoded by stb_image, or a texture recipe (.json, see
    // TextureGen.h) generated as a tiled texture; cached; 0 (reported once) when missing or
    // unreadable.
    TextureId LoadTexture(const std::string& resourcePath);

    // The last rendered frame as opaque RGBA8, rows top to bottom; valid after the window
    // swapped too. False when there is nothing to read.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // Writes the last frame as PNG.
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

    // Size of the drawable in pixels (the window's back buffer).
    void SetViewport(int width, int height) {
        _width = width;
        _height = height;
    }
    // Size of the UI's coordinate space (window pixels); the UI is stretched over the
    // drawable. Defaults to the drawable size.
    void SetUiSize(int width, int height) {
        _uiWidth = width;
        _uiHeight = height;
    }
    // The share of the drawable's pixels (per side, 0.1 to 1) the 3D scene is drawn at; the
    // scene is stretched over the drawable and the UI drawn on top at the full size, so text
    // stays sharp while the scene costs fewer pixels.
    void SetSceneScale(float scale);
    float sceneScale() const { return _sceneScale; }
    int sceneWidth() const;
    int sceneHeight() const;
    int width() const { return _width; }
    int height() const { return _height; }
    const FrameStats& stats() const { return _stats; }
    // The camera shown on screen: highest depth among enabled cameras without a RenderTexture.
    static Camera* ScreenCamera(World& world);

protected:
    // A pass over one view into the current target (screen or texture).
    virtual void BeginFrame() = 0;
    virtual bool BeginTexturePass(TextureId& into, int width, int height) = 0;
    virtual void EndTexturePass() = 0;
    // The screen's scene at a size smaller than the drawable: true when the renderer drew it
    // into a target of that size (EndScenePass then stretches it over the frame).
    virtual bool BeginScenePass(int, int) { return false; }
    virtual void EndScenePass() {}
    virtual void DrawView(const SceneView& view, int width, int height, bool clearTransparent) = 0;
    virtual void DrawUi(const DrawList2D& ui, int width, int height) = 0;
    virtual void EndFrame() = 0;
    TextureSource& textureSource();
    // Draws counted by a pass; both renderers call these so their counts agree.
    void CountView(const SceneView& view);
    void CountUi(const DrawList2D& ui);
    static int UiDrawCount(const DrawList2D& ui);

    FrameStats _stats;
    int _width = 540, _height = 1170;
    int _uiWidth = 0, _uiHeight = 0; // 0: the drawable size
    float _sceneScale = 1.f;

private:
    TextureSource _textures;
    bool _texturesReady = false;
    std::map<std::string, TextureId> _byPath;
};

bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
             std::string* error = nullptr);

} // namespace engine
