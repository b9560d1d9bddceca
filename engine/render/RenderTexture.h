#pragma once
// A camera that renders into a texture instead of the screen: put a RenderTexture on the
// camera's object. `subject` limits the picture to one object tree (a part icon, the reward
// picture); the UI shows it through RawImage with texture().
#include "engine/core/Component.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

class RenderTexture final : public Component {
public:
    DINO_COMPONENT(RenderTexture, Component)
    void Describe(FieldVisitor& v) override;

    int width = 256;
    int height = 256;
    Ref<GameObject> subject; // null: the whole scene
    bool everyFrame = true;  // false: rendered once, then again only after Refresh()
    bool transparentBackground = true;

    // 0 until the renderer has drawn it once.
    TextureId texture() const { return _texture; }
    void Refresh() { _dirty = true; }
    void OnEnable() override { RenderRegistry::Enlist(this); }
    void OnDisable() override { RenderRegistry::Leave(this); }

    // Renderer side.
    bool NeedsRender() const { return everyFrame || _dirty || !_texture; }
    void SetRendered(TextureId id) {
        _texture = id;
        _dirty = false;
    }

private:
    TextureId _texture = 0;
    bool _dirty = true;
};

} // namespace engine
