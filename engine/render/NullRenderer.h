#pragma once
// The headless renderer: no GL at all. It plans every frame exactly like the GL renderer
// (same scene views, same batches) and counts the draws, so tests can check what would be
// drawn and how many draw calls it would take.
#include <map>

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
public:
    struct Texture {
        int width = 0, height = 0;
        bool renderTarget = false;
        int updates = 0;
    };

    TextureId CreateTexture(int width, int height, const uint8_t* rgba) override;
    void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) override;
    void DestroyTexture(TextureId id) override { _textures.erase(id); }
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    bool ShowsPixels() const override { return false; }

    const Texture* FindTexture(TextureId id) const;
    size_t TextureCount() const { return _textures.size(); }
    // The views of the last frame, in drawing order (render textures first, screen last).
    const std::vector<SceneView>& lastViews() const { return _views; }

protected:
    void BeginFrame() override { ClearViewsIfNewFrame(); }
    bool BeginTexturePass(TextureId& into, int width, int height) override;
    void EndTexturePass() override {}
    void DrawView(const SceneView& view, int, int, bool) override { _views.push_back(view); }
    void DrawUi(const DrawList2D&, int, int) override {}
    void EndFrame() override { _pendingClear = true; }

private:
    void ClearViewsIfNewFrame();
    std::map<TextureId, Texture> _textures;
    TextureId _next = 0;
    std::vector<SceneView> _views;
    bool _pendingClear = false;
};

} // namespace engine
