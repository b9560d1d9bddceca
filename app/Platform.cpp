#include "app/Platform.h"

#include "app/DesktopKeys.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/assets/JsonText.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/DeferredAudioBackend.h"
#include "engine/components/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Services.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Window.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUi.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTextures.h"
#include "game/flow/DataManager.h"
#include "game/frame/MVConfig.h"

namespace app {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
// The renderer hands the UI its textures.
class RendererTextures final : public engine::UiTextureProvider {
public:
    explicit RendererTextures(engine::Renderer& r) : _r(r) {}
    engine::TextureId CreateTexture(int w, int h, const uint8_t* rgba) override {
        return _r.CreateTexture(w, h, rgba);
    }
    void UpdateTexture(engine::TextureId id, int w, int h, const uint8_t* rgba) override {
        _r.UpdateTexture(id, w, h, rgba);
    }
    void DestroyTexture(engine::TextureId id) override { _r.DestroyTexture(id); }

private:
    // Borrowed, so Stop drops this adapter before it drops the renderer.
    engine::Renderer& _r;
};

std::string DefaultSaveDir() {
    char* p = SDL_GetPrefPath("Morvane", "Dinoforge");
    std::string dir = p ? p : "";
    SDL_free(p);
    return dir.empty() ? std::string("./save") : dir;
}

#ifdef __EMSCRIPTEN__
// The page fetches a language's own face (staged in fonts/) into the folder the font library
// reads, which makes the language showable. Until then the game stays in the language it shows.
// clang-format off
EM_JS(void, FetchScriptFacesJs, (const char* codePtr, const char* dirPtr), {
    var code = UTF8ToString(codePtr);
    var dir = UTF8ToString(dirPtr);
    var name = code + '-Regular.otf';
    fetch('fonts/' + name).then(function (r) {
        if (!r.ok) throw new Error(name + ': ' + r.status);
        return r.arrayBuffer();
    }).then(function (data) {
        FS.mkdirTree(dir);
        FS.writeFile(dir + '/' + name, new Uint8Array(data));
    }).catch(function (e) { console.warn('the glyphs of ' + code + ' did not arrive: ' + e); });
});
// clang-format on

void FetchScriptFaces(const std::string& code) {
    FetchScriptFacesJs(code.c_str(), engine::FontLibrary::CJK_DIR);
}
#endif

// The device's languages, most preferred first ("ja-JP", "en-US"); `given` (a comma-separated
// list) stands in for them when not empty.
std::vector<std::string> PreferredLocales(const std::string& given) {
    std::vector<std::string> out;
    if (!given.empty()) {
        std::stringstream list(given);
        for (std::string tag; std::getline(list, tag, ',');)
            if (!tag.empty()) out.push_back(tag);
        return out;
    }
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (SDL_Locale* l = locales; l->language; ++l)
            out.push_back(std::string(l->language) + (l->country ? "-" + std::string(l->country) : ""));
        SDL_free(locales);
    }
    return out;
}

// The covered screen edges, given in points, to the UI in pixels. The browser's page measures
// env(safe-area-inset-*) into dinoforge.safeArea (CSS pixels), read each frame as it changes on
// turning the phone; elsewhere the command line's --safe-area holds.
void ApplySafeArea(const float points[4], const engine::Window* window) {
    float perPoint = 1;
    if (window) {
        int ww = 0, wh = 0;
        window->WindowSize(ww, wh);
        if (ww > 0) perPoint = float(engine::Screen::width()) / float(ww);
    }
    float p[4] = {points[0], points[1], points[2], points[3]};
#ifdef __EMSCRIPTEN__
    for (int i = 0; i < 4; ++i)
        p[i] = float(EM_ASM_DOUBLE(
            {
                var a = window.dinoforge && window.dinoforge.safeArea;
                return a && a.length == 4 ? Number(a[$0]) || 0 : 0;
            },
            i));
#endif
    engine::SafeArea::SetInsets({p[0] * perPoint, p[1] * perPoint, p[2] * perPoint, p[3] * perPoint});
}

} // namespace

// The parts point at one another: textures at the renderer, ui at the textures, input at ui, keys
// at the world and ui, and services at the store. A new part needs a place in both the build order
// of Start and the release order of Stop.
struct Platform::Impl {
    engine::KeyValueStore store;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<RendererTextures> textures;
    std::unique_ptr<engine::UiSystem> ui;
    std::unique_ptr<engine::InputSystem> input;
    std::unique_ptr<engine::AudioSystem> audio;
    std::unique_ptr<DesktopKeys> keys;
    std::unique_ptr<engine::LocalPlatform> services;
    // Borrowed from the caller of Start, and null whenever nothing is hooked into a world.
    engine::World* world = nullptr;
};

// The options are kept by reference, so the caller's object must outlive the platform. GameApp
// passes its own member.
Platform::Platform(const Options& options) : _impl(std::make_unique<Impl>()), _options(options) {}

Platform::~Platform() {
    Stop();
}

bool Platform::OpenSave(std::string* error) {
    _saveDir = _options.dataDir.empty() ? DefaultSaveDir() : _options.dataDir;
    std::error_code ec;
    fs::create_directories(_saveDir, ec);
    if (ec) {
        *error = "cannot create the save folder " + _saveDir + ": " + ec.message();
        return false;
    }
    std::string path = (fs::path(_saveDir) / "prefs.db").string();
    // Every copy of the game writing this save merges its writes with what is stored.
    _impl->store.SetMergeRules(Morvane::DataManager::MergeRuleOf);
    if (!_options.saveBlocked.empty()) {
        engine::SaveProblem p = engine::SaveProblemFromCode(_options.saveBlocked);
        _impl->store.Block(p == engine::SaveProblem::None ? engine::SaveProblem::BrowserStorage : p,
                           "set before the game started");
    }
    // A save that cannot be written now is left as it is; the store says why and tries again.
    _impl->store.Open(path);
    engine::Prefs::SetStore(&_impl->store);
    // Checkpoints run beside the game so a journal fold never hitches a frame.
    _impl->store.StartCheckpointThread();
    return true;
}

void Platform::StartServices(engine::World& world) {
    engine::PlatformSettings ps;
    ps.saveDir = _saveDir;
    if (!engine::Resources::Roots().empty())
        ps.localizationDir = (engine::Resources::Roots().front() / "Localization").string();
    const std::string& mode = Morvane::MVConfig::Current().adsMode;
    if (!engine::ParseAdsMode(mode, &ps.ads.mode))
        engine::Debug::LogError("unknown advertising mode '" + mode +
                                "' (real, instant or never); real is used");
    ps.rumble = !_options.headless;
    _impl->services = std::make_unique<engine::LocalPlatform>(ps, _impl->store);
    _impl->services->Attach(world);
    StartLanguage();
}

void Platform::StartLanguage() {
    engine::TranslationService& translation = _impl->services->translation();
    engine::FontLibrary& fonts = _impl->ui->fonts();
    // A language is shown once its glyphs are there; the faces follow the language.
    translation.canShow = [&fonts](const std::string& code) {
        if (fonts.CanShow(code)) return true;
#ifdef __EMSCRIPTEN__
        static std::set<std::string> asked;
        if (asked.insert(code).second) FetchScriptFaces(code);
#endif
        return false;
    };
    translation.onLanguageChanged.AddListener([&fonts](const std::string& code) { fonts.SetLanguage(code); });
    fonts.SetLanguage(translation.currentLanguage());
    // The first launch speaks the device's language; a choice made in the settings is stored
    // and applied by them over this.
    std::string code = translation.MatchLocale(PreferredLocales(_options.locale));
    if (!code.empty()) translation.SetLanguage(code);
}

bool Platform::Start(engine::World& world, std::string* error) {
    _impl->world = &world;
    engine::RegisterEngineComponents();
    bool wantWindow = !_options.headless;
    if (wantWindow) {
        engine::WindowOptions wo;
        wo.width = _options.width;
        wo.height = _options.height;
        std::string werr;
        _impl->window = engine::Window::Create(wo, &werr);
        if (!_impl->window) {
            *error = "no window: " + werr + " (run with --headless, or under xvfb-run)";
            return false;
        }
        std::string rerr;
        _impl->renderer = engine::GlRenderer::Create(&rerr);
        if (!_impl->renderer) {
            *error = "no GLES 3.0 renderer: " + rerr;
            return false;
        }
        int w = 0, h = 0;
        _impl->window->DrawableSize(w, h);
        _impl->renderer->SetViewport(w, h);
        engine::Screen::SetSize(w, h);
        _impl->renderer->Prewarm(); // at load, not in the first frames of play
    } else {
        _impl->renderer = std::make_unique<engine::NullRenderer>();
        if (_options.sizeGiven)
            engine::Screen::SetSize(_options.width, _options.height);
        else
            engine::Screen::SetSize(engine::Screen::REFERENCE_WIDTH, engine::Screen::REFERENCE_HEIGHT);
        _impl->renderer->SetViewport(engine::Screen::width(), engine::Screen::height());
    }
    ApplySafeArea(_options.safeArea, _impl->window.get());
    _impl->textures = std::make_unique<RendererTextures>(*_impl->renderer);
    _impl->ui = std::make_unique<engine::UiSystem>(_impl->textures.get());
    _impl->ui->SetScreenSize(engine::Screen::width(), engine::Screen::height());
    _impl->input = std::make_unique<engine::InputSystem>(_impl->ui.get());
    // Headless runs never open a sound device, nor do runs asked for none.
    if (_options.soundAfterTouch && !_options.headless && !_options.noSound)
        _impl->audio = std::make_unique<engine::AudioSystem>(
            std::make_unique<engine::DeferredAudioBackend>(engine::CreateOpenAlBackend));
    else
        _impl->audio = std::make_unique<engine::AudioSystem>(_options.headless || _options.noSound);
    world.AddSubsystem(_impl->input.get());
    world.AddSubsystem(_impl->ui.get());
    world.AddSubsystem(_impl->audio.get());
    _impl->keys = std::make_unique<DesktopKeys>(world, *_impl->ui);
    world.AddSubsystem(_impl->keys.get());
    StartServices(world);
    return true;
}

// May be called more than once, and after a Start that failed: each step checks that its part
// exists, or resets a pointer that may already be null.
void Platform::Stop() {
    if (_impl->world) {
        if (_impl->input) _impl->world->RemoveSubsystem(_impl->input.get());
        if (_impl->ui) _impl->world->RemoveSubsystem(_impl->ui.get());
        if (_impl->audio) _impl->world->RemoveSubsystem(_impl->audio.get());
        if (_impl->keys) _impl->world->RemoveSubsystem(_impl->keys.get());
        _impl->world = nullptr;
    }
    // The services hold a reference to the store, so they are detached and freed before the store
    // is closed below.
    if (_impl->services) {
        _impl->services->Detach();
        _impl->services.reset();
    }
    _impl->keys.reset();
    _impl->input.reset();
    _impl->audio.reset();
    _impl->ui.reset();
    _impl->textures.reset();
    _impl->renderer.reset();
    _impl->window.reset();
    // True only while this platform's store is the registered one. It skips the close when
    // OpenSave never got that far or an earlier Stop already did it.
    if (engine::Prefs::Store() == &_impl->store) {
        _impl->store.StopCheckpointThread();
        _impl->store.Close();
        engine::Prefs::SetStore(nullptr);
    }
}

bool Platform::windowed() const {
    return _impl->window != nullptr;
}

bool Platform::PumpEvents() {
    if (!_impl->window) return true;
    bool open = _impl->window->PollEvents([this](const SDL_Event& e) {
        if (_impl->input) _impl->input->HandleSdlEvent(e);
    });
    int w = 0, h = 0;
    _impl->window->DrawableSize(w, h);
    if (w != engine::Screen::width() || h != engine::Screen::height()) {
        engine::Screen::SetSize(w, h);
        _impl->renderer->SetViewport(w, h);
        _impl->ui->SetScreenSize(w, h);
    }
    ApplySafeArea(_options.safeArea, _impl->window.get());
    return open;
}

void Platform::Render(engine::World& world) {
    // Draws the world along with the UI's current draw list, then shows the result if there is a
    // window.
    _impl->renderer->Render(world, &_impl->ui->drawList());
    if (_impl->window) _impl->window->SwapBuffers();
}

bool Platform::Screenshot(const std::string& path, std::string* error) {
    if (!_impl->window) {
        *error = "screenshots need a window (run without --headless)";
        return false;
    }
    return _impl->renderer->SaveScreenshot(path, error);
}

engine::Renderer* Platform::renderer() {
    return _impl->renderer.get();
}

Json Platform::DisplayState() const {
    const engine::Renderer* r = _impl->renderer.get();
    if (!r) return Json::object();
    int ww = 0, wh = 0;
    if (_impl->window) _impl->window->WindowSize(ww, wh);
    auto mpix = [](int w, int h) { return double(w) * double(h) / 1e6; };
    return Json{{"width", r->width()},
                {"height", r->height()},
                {"pixelRatio", ww > 0 ? double(r->width()) / double(ww) : 1.0},
                {"megapixels", mpix(r->width(), r->height())},
                {"sceneWidth", r->sceneWidth()},
                {"sceneHeight", r->sceneHeight()},
                {"sceneMegapixels", mpix(r->sceneWidth(), r->sceneHeight())},
                {"highQuality", engine::Screen::highQuality()},
                {"highQualityOffered", engine::Screen::highQualityOffered()}};
}

// Injects one pointer step, where phase is 0 for down, 1 for move and 2 for up. Other values are
// clamped, so -1 acts as down and 5 as up. On a screen 1170 pixels high, y = 100 from the top
// becomes 1070 from the bottom.
void Platform::Pointer(int phase, float x, float y, int finger) {
    static const engine::PointerPhase phases[] = {engine::PointerPhase::Began, engine::PointerPhase::Moved,
                                                  engine::PointerPhase::Ended};
    // Callers speak window pixels from the top-left; input works from the bottom-left, y up.
    float flippedY = float(engine::Screen::height()) - y;
    engine::Input::InjectPointer(phases[std::clamp(phase, 0, 2)], x, flippedY, finger);
}

namespace {
// Gives no value both for a missing key and for one that does not hold a usable number, so callers
// need a single test.
std::optional<float> CoordinateOf(const Json& cmd, const char* key) {
    return cmd.contains(key) ? engine::JsonNumber<float>(cmd[key]) : std::nullopt;
}
} // namespace

bool Platform::Touch(const Json& cmd, std::string* error) {
    // The order must match the phases table in Pointer, since the index found here is passed on as
    // the phase.
    static const char* names[] = {"down", "move", "up"};
    std::optional<float> x = CoordinateOf(cmd, "x"), y = CoordinateOf(cmd, "y");
    if (!cmd.contains("phase") || !cmd["phase"].is_string() || !x || !y) {
        *error = "\"touch\" needs \"phase\" (down, move or up), \"x\" and \"y\"";
        return false;
    }
    std::string phase = cmd["phase"].get<std::string>();
    int p = -1;
    for (int i = 0; i < 3; ++i)
        if (phase == names[i]) p = i;
    if (p < 0) {
        *error = "unknown phase '" + phase + "'";
        return false;
    }
    // A missing or unusable finger falls back to 0 rather than failing the command.
    int finger = cmd.contains("finger") ? engine::JsonNumber<int>(cmd["finger"]).value_or(0) : 0;
    Pointer(p, *x, *y, finger);
    return true;
}

bool Platform::Key(const Json& cmd, std::string* error) {
    if (!cmd.contains("key") || !cmd["key"].is_string() || !cmd.contains("phase") ||
        !cmd["phase"].is_string()) {
        *error =
            "\"key\" needs \"key\" (an SDL key name: \"W\", \"Up\", \"Escape\", \"Space\", \"Left Shift\") "
            "and \"phase\" (down or up)";
        return false;
    }
    std::string name = cmd["key"].get<std::string>(), phase = cmd["phase"].get<std::string>();
    // The name is resolved by SDL, so it has to be spelled the way SDL names its keys.
    SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
    if (code == SDLK_UNKNOWN) {
        *error = "unknown key '" + name + "'";
        return false;
    }
    if (phase != "down" && phase != "up") {
        *error = "unknown phase '" + phase + "' (down or up)";
        return false;
    }
    engine::Input::InjectKey(engine::KeyCode(code), phase == "down");
    return true;
}

// Presses and releases at one point, given either as coordinates or as the name of a widget.
// Coordinates win when both are present; if only one of x and y is usable, the name is tried
// instead.
bool Platform::Tap(const Json& cmd, std::string* error) {
    int finger = cmd.contains("finger") ? engine::JsonNumber<int>(cmd["finger"]).value_or(0) : 0;
    float x = 0, y = 0;
    std::optional<float> cx = CoordinateOf(cmd, "x"), cy = CoordinateOf(cmd, "y");
    if (cx && cy) {
        x = *cx;
        y = *cy;
    } else {
        engine::GameObject* target = nullptr;
        engine::World& w = *_impl->world;
        if (cmd.contains("name") && cmd["name"].is_string()) {
            // Several objects may share a name, so the first one active in the hierarchy is taken
            // and hidden ones are passed over.
            for (engine::GameObject* go : w.FindAllByName(cmd["name"].get<std::string>()))
                if (go->activeInHierarchy()) {
                    target = go;
                    break;
                }
            if (!target) {
                *error = "no active object named '" + cmd["name"].get<std::string>() + "'";
                return false;
            }
        } else {
            *error = "\"tap\" needs \"name\", \"id\" or \"x\" and \"y\"";
            return false;
        }
        // Brings widget positions up to date first; something shown or moved since the last layout
        // would otherwise be tapped at its old place.
        _impl->ui->Layout();
        auto* rect = target->GetComponent<engine::RectTransform>();
        if (!rect) {
            *error = "'" + target->name + "' is not a widget";
            return false;
        }
        engine::Vec2 centre = rect->ScreenRect().center(); // y up
        x = centre.x;
        // Pointer expects y from the top and flips it again. With a height of 1170, a centre 300
        // above the bottom becomes 870 here and 300 once more inside Pointer.
        y = float(engine::Screen::height()) - centre.y;
    }
    // Down and up are injected in the same call with no frame between them, and no move is sent.
    Pointer(0, x, y, finger);
    Pointer(2, x, y, finger);
    return true;
}

} // namespace app
