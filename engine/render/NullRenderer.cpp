/*
 * Keeps records of textures and views without drawing: sizes, a render target flag and update
 * counts, while pixel data is ignored.
 */
#include "engine/render/NullRenderer.h"

namespace engine {

TextureId NullRenderer::CreateTexture(int width, int height, const uint8_t*) {
    TextureId id = ++_next;
    _textures[id] = {width, height, false, 0};
    return id;
}

void NullRenderer::UpdateTexture(TextureId id, int width, int height, const uint8_t*) {
    auto it = _textures.find(id);
    // An unknown id is ignored and creates no record.
    if (it == _textures.end()) return;
    it->second.width = width;
    it->second.height = height;
    ++it->second.updates;
}

const NullRenderer::Texture* NullRenderer::FindTexture(TextureId id) const {
    auto it = _textures.find(id);
    return it == _textures.end() ? nullptr : &it->second;
}

void NullRenderer::ClearViewsIfNewFrame() {
    // Clearing waits for the flag, so the recorded views stay readable until then.
    if (_pendingClear) _views.clear();
    _pendingClear = false;
}

bool NullRenderer::BeginTexturePass(TextureId& into, int width, int height) {
    ClearViewsIfNewFrame();
    auto it = _textures.find(into);
    if (it == _textures.end() || !it->second.renderTarget || it->second.width != width ||
        it->second.height != height) {
        // A missing, ordinary or differently sized texture gets a fresh id, written back through
        // `into`; the old record stays.
        into = ++_next;
        _textures[into] = {width, height, true, 0};
    }
    return true;
}

} // namespace engine
