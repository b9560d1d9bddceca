#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureGen.h"

namespace engine {

TextureSource& Renderer::textureSource() {
    if (!_texturesReady) {
        _texturesReady = true;
        _textures.blob = CreateTexture(64, 64, RadialSprite(64, 0.2f).data());
        _textures.circle = CreateTexture(64, 64, RadialSprite(64, 0.5f).data());
        _textures.glow = CreateTexture(64, 64, GlowSprite(64).data());
        _textures.decal = CreateTexture(256, 256, DecalSprite(256).data());
        _textures.lane = CreateTexture(128, 256, LaneSprite(128, 256).data());
        _textures.ring = CreateTexture(128, 128, RingSprite(128).data());
        _textures.pointer = CreateTexture(128, 128, RingSprite(128, true).data());
        _textures.byPath = [this](const std::string& p) { return LoadTexture(p); };
    }
    return _textures;
}

TextureId Renderer::LoadTexture(const std::string& path) {
    if (auto it = _byPath.find(path); it != _byPath.end()) return it->second;
    TextureId id = 0;
    // An image file wins over a recipe at the same path; the recipe is looked for only when no
    // image is found.
    auto file = Resources::FindFile(path, {".png", ".jpg", ".jpeg"});
    if (!file && Resources::FindFile(path, {".json"})) {
        TextureRecipe recipe;
        if (Resources::LoadData(path, recipe)) {
            // A renderer that never shows pixels (headless) skips the generation.
            std::vector<uint8_t> px = ShowsPixels() ? GenerateTexture(recipe) : std::vector<uint8_t>();
            // The side is taken from the generated pixels: 262144 bytes are 65536 texels, so 256.
            // Without pixels the recipe's own size stands in and the texture is created from null
            // data.
            int n = px.empty() ? recipe.size : int(std::sqrt(double(px.size() / 4)));
            id = CreateTiledTexture(n, n, px.empty() ? nullptr : px.data());
        }
    } else if (!file) {
        Debug::LogError("Texture '" + path +
                        "': no .png, .jpg or texture recipe (.json) under the content roots");
    } else {
        int w = 0, h = 0, n = 0;
        // The final 4 makes stb_image return RGBA whatever the file holds, which is the layout
        // CreateTexture expects; n only receives the file's own channel count.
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

namespace {

// A view with one batch of each kind the frames draw: lit and unlit, textured by UV and laid
// over the ground, casting shadows and outlined, blended, added and added over everything.
SceneView WarmUpView(const TextureSource& tex) {
    SceneView view;
    view.shadow.enabled = true;
    const InstanceData one{Mat4(1), Color::White()};
    for (bool unlit : {false, true})
        for (float uvScale : {0.f, 1.f})
            view.opaque.push_back(
                {BatchKey{QuadMesh(), tex.blob, false, unlit, true, true, false, uvScale}, {one}});
    for (bool additive : {false, true})
        view.blended.push_back({BatchKey{QuadMesh(), tex.glow, true, false, false, false, additive}, {one}});
    BatchKey onTop{QuadMesh(), tex.glow, true, true, false, false, true};
    onTop.onTop = true;
    view.blended.push_back({onTop, {one}});
    return view;
}

// One quad of 4 by 4 units with UVs from 0 to 1, as two triangles sharing corners 0 and 2,
// matching the 4 by 4 target it is drawn into.
DrawList2D WarmUpUi(TextureId texture) {
    DrawList2D ui;
    for (Vec2 corner : {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)})
        ui.vertices.push_back({corner, corner / 4.f, Color::White()});
    ui.indices = {0, 1, 2, 0, 2, 3};
    ui.commands.push_back({texture, 0, 6});
    return ui;
}

} // namespace

void Renderer::Prewarm(std::string_view recipeFolder) {
    TextureSource& tex = textureSource();
    for (const std::string& path : Resources::ListFolder(recipeFolder, {".json"}))
        LoadTexture(path);
    // Zero asks for a fresh target, which is destroyed afterwards; the sprites and recipe textures
    // stay cached. If the pass cannot begin, only the warm-up draws are skipped.
    TextureId into = 0;
    if (!BeginTexturePass(into, 4, 4)) return;
    DrawView(WarmUpView(tex), 4, 4, false);
    DrawUi(WarmUpUi(tex.circle), 4, 4);
    EndTexturePass();
    DestroyTexture(into);
}

Camera* Renderer::ScreenCamera(World& world) {
    const RenderRegistry* reg = RenderRegistry::Of(&world);
    Camera* best = nullptr;
    if (!reg) return best;
    reg->cameras.ForEach([&](Camera* c) {
        if (c->gameObject()->GetComponent<RenderTexture>()) return;
        // The strict comparison lets the earliest created camera win a tie: depths 0, 1, 1 pick
        // the second.
        if (!best || c->depth > best->depth) best = c;
    });
    return best;
}

void Renderer::Render(World& world, const DrawList2D* ui) {
    long frames = _stats.frames;
    _stats = FrameStats();
    _stats.frames = frames + 1;
    TextureSource& tex = textureSource();
    std::vector<RenderTexture*> passes;
    if (const RenderRegistry* reg = RenderRegistry::Of(&world))
        reg->renderTextures.ForEach([&](RenderTexture* rt) { passes.push_back(rt); });
    for (RenderTexture* rt : passes) { // a pass may switch things on or off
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
    int sw = sceneWidth(), sh = sceneHeight();
    bool scaled = (sw != _width || sh != _height) && BeginScenePass(sw, sh);
    DrawView(view, scaled ? sw : _width, scaled ? sh : _height, false);
    if (scaled) EndScenePass();
    CountView(view);
    if (ui) {
        DrawUi(*ui, _uiWidth > 0 ? _uiWidth : _width, _uiHeight > 0 ? _uiHeight : _height);
        CountUi(*ui);
    }
    EndFrame();
}

void Renderer::SetSceneScale(float scale) {
    _sceneScale = std::isfinite(scale) ? std::clamp(scale, 0.1f, 1.f) : 1.f;
}

int Renderer::sceneWidth() const {
    return std::max(1, int(std::lround(float(_width) * _sceneScale)));
}

int Renderer::sceneHeight() const {
    return std::max(1, int(std::lround(float(_height) * _sceneScale)));
}

TextureId Renderer::RenderToTexture(World& world, const Camera& camera, GameObject* subject, int width,
                                    int height, bool transparentBackground, TextureId into) {
    // Rejecting zero sizes here also protects the aspect ratio division below.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Debug::LogError("RenderToTexture: bad size " + std::to_string(width) + " x " +
                        std::to_string(height));
        return 0;
    }
    TextureSource& tex = textureSource();
    if (!BeginTexturePass(into, width, height)) return 0;
    SceneView view;
    BuildSceneView(world, camera, float(width) / float(height), subject, tex, view, !transparentBackground);
    // SceneView starts with the sky on, and CountView would count a sky draw if it stayed set.
    if (transparentBackground) view.sky = false;
    DrawView(view, width, height, transparentBackground);
    CountView(view);
    EndTexturePass();
    ++_stats.renderTextures;
    // BeginTexturePass takes the id by reference, so this may be a new texture and not the one
    // passed in.
    return into;
}

// Ten instances of a 36-index mesh are one draw and 120 triangles. If the batch also casts a
// shadow and is outlined, that becomes three draws and 360 triangles, yet still ten instances.
void Renderer::CountView(const SceneView& view) {
    if (view.sky) {
        ++_stats.skyDrawCalls;
        ++_stats.drawCalls;
    }
    _stats.culled += int(view.culled);
    auto count = [this](const Batch& b) {
        const MeshData* d = Meshes::Data(b.key.mesh);
        ++_stats.meshDrawCalls;
        ++_stats.drawCalls;
        if (d) _stats.triangles += int(b.instances.size() * d->indices.size() / 3);
    };
    for (auto* list : {&view.opaque, &view.blended})
        for (const Batch& b : *list) {
            if (b.instances.empty()) continue;
            count(b);
            _stats.instances += int(b.instances.size());
        }
    // The shadow map and outline passes draw opaque batches again.
    for (const Batch& b : view.opaque)
        if (!b.instances.empty()) {
            if (b.key.castShadow && view.shadow.enabled) {
                count(b);
                ++_stats.shadowDrawCalls;
            }
            if (b.key.outline) {
                count(b);
                ++_stats.outlineDrawCalls;
            }
        }
}

// Neighbouring commands count as one draw when texture and clip match and their index ranges join.
// Ranges 0-5 and 6-11 with texture A, 12-17 with B and 18-23 with A make three draws. Empty
// commands are skipped without breaking a run.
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
    // Multiplying as size_t keeps large sizes from overflowing int. A 540 x 1170 picture needs
    // 2527200 bytes; a longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    // The stride of width * 4 means rows are packed with no padding between them.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

} // namespace engine
