#include "engine/render/Renderer.h"

#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {
// A 64 x 64 radial sprite: alpha falls from `inner` to the rim.
std::vector<uint8_t> RadialSprite(float inner) {
    const int n = 64;
    std::vector<uint8_t> px(size_t(n * n * 4));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = d <= inner ? 1.f : std::max(0.f, 1 - (d - inner) / (1 - inner));
            a = a * a * (3 - 2 * a);
            uint8_t* p = &px[size_t((y * n + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(a * 255));
        }
    return px;
}
} // namespace

TextureSource& Renderer::textureSource() {
    if (!_texturesReady) {
        _texturesReady = true;
        _textures.blob = CreateTexture(64, 64, RadialSprite(0.2f).data());
        _textures.circle = CreateTexture(64, 64, RadialSprite(0.5f).data());
        _textures.byPath = [this](const std::string& p) { return LoadTexture(p); };
    }
    return _textures;
}

TextureId Renderer::LoadTexture(const std::string& path) {
    if (auto it = _byPath.find(path); it != _byPath.end()) return it->second;
    TextureId id = 0;
    auto file = Resources::FindFile(path, {".png", ".jpg", ".jpeg"});
    if (!file) {
        Debug::LogError("Texture '" + path + "': no .png or .jpg file under the content roots");
    } else {
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(file->string().c_str(), &w, &h, &n, 4);
        if (!px)
            Debug::LogError("Texture '" + file->string() + "': " + stbi_failure_reason());
        else
            id = CreateTexture(w, h, px);
        stbi_image_free(px);
    }
    _byPath[path] = id; // failures too: reported once
    return id;
}

Camera* Renderer::ScreenCamera(World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.FindObjectsOfType<Camera>()) {
        if (c->gameObject()->GetComponent<RenderTexture>()) continue;
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

void Renderer::Render(World& world, const DrawList2D* ui) {
    long frames = _stats.frames;
    _stats = FrameStats();
    _stats.frames = frames + 1;
    TextureSource& tex = textureSource();
    for (RenderTexture* rt : world.FindObjectsOfType<RenderTexture>()) {
        Camera* cam = rt->gameObject()->GetComponent<Camera>();
        if (!cam || !cam->isActiveAndEnabled() || !rt->NeedsRender()) continue;
        rt->SetRendered(RenderToTexture(world, *cam, rt->subject.get(), rt->width, rt->height,
                                        rt->transparentBackground, rt->texture()));
    }
    BeginFrame();
    SceneView view;
    if (Camera* cam = ScreenCamera(world)) {
        BuildSceneView(world, *cam, float(_width) / float(std::max(_height, 1)), nullptr, tex, view);
    } else {
        view.sky = false;
        view.clearColor = Color::Black();
    }
    DrawView(view, _width, _height, false);
    CountView(view);
    if (ui) {
        DrawUi(*ui, _uiWidth > 0 ? _uiWidth : _width, _uiHeight > 0 ? _uiHeight : _height);
        CountUi(*ui);
    }
    EndFrame();
}

TextureId Renderer::RenderToTexture(World& world, const Camera& camera, GameObject* subject, int width,
                                    int height, bool transparentBackground, TextureId into) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Debug::LogError("RenderToTexture: bad size " + std::to_string(width) + " x " +
                        std::to_string(height));
        return 0;
    }
    TextureSource& tex = textureSource();
    if (!BeginTexturePass(into, width, height)) return 0;
    SceneView view;
    BuildSceneView(world, camera, float(width) / float(height), subject, tex, view);
    if (transparentBackground) view.sky = false;
    DrawView(view, width, height, transparentBackground);
    CountView(view);
    EndTexturePass();
    ++_stats.renderTextures;
    return into;
}

void Renderer::CountView(const SceneView& view) {
    if (view.sky) {
        ++_stats.skyDrawCalls;
        ++_stats.drawCalls;
    }
    _stats.culled += int(view.culled);
    for (auto* list : {&view.opaque, &view.blended})
        for (const Batch& b : *list) {
            if (b.instances.empty()) continue;
            const MeshData* d = Meshes::Data(b.key.mesh);
            ++_stats.meshDrawCalls;
            ++_stats.drawCalls;
            _stats.instances += int(b.instances.size());
            if (d) _stats.triangles += int(b.instances.size() * d->indices.size() / 3);
        }
}

int Renderer::UiDrawCount(const DrawList2D& ui) {
    int n = 0;
    const DrawCmd2D* prev = nullptr;
    for (const DrawCmd2D& c : ui.commands) {
        if (c.indexCount == 0) continue;
        bool merges = prev && prev->texture == c.texture && prev->clipX == c.clipX &&
                      prev->clipY == c.clipY && prev->clipW == c.clipW && prev->clipH == c.clipH &&
                      prev->firstIndex + prev->indexCount == c.firstIndex;
        if (!merges) ++n;
        prev = &c;
    }
    return n;
}

void Renderer::CountUi(const DrawList2D& ui) {
    int n = UiDrawCount(ui);
    _stats.uiDrawCalls += n;
    _stats.drawCalls += n;
}

bool Renderer::SaveScreenshot(const std::string& path, std::string* error) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!ReadPixels(px, w, h)) {
        if (error) *error = "no rendered frame to read (headless renderer?)";
        return false;
    }
    return SavePng(path, w, h, px, error);
}

bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
             std::string* error) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

} // namespace engine
