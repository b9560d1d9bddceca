#include "app/web/WebDisplay.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "app/GameApp.h"
#include "app/Platform.h"
#include "engine/core/Screen.h"
#include "engine/render/Renderer.h"

namespace app::web {

namespace {
constexpr const char* CANVAS = "#canvas";
}

float CanvasDensity(float deviceRatio, bool highQuality) {
    if (!(deviceRatio > 0.f)) deviceRatio = 1.f;
    return highQuality ? deviceRatio : std::min(deviceRatio, DEFAULT_DENSITY_CAP);
}

float OfferHighQuality() {
    float device = float(emscripten_get_device_pixel_ratio());
    engine::Screen::SetHighQualityOffered(device > DEFAULT_DENSITY_CAP + 0.01f);
    return device;
}

void WebDisplay::BeforeFrame(GameApp& game) {
    float device = OfferHighQuality();
    float density = CanvasDensity(device, engine::Screen::highQuality());
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(CANVAS, &cssW, &cssH);
    int want[2] = {std::max(1, int(std::floor(cssW * density))),
                   std::max(1, int(std::floor(cssH * density)))};
    int have[2] = {0, 0};
    emscripten_get_canvas_element_size(CANVAS, &have[0], &have[1]);
    // The browser's resize handling puts the canvas back to CSS pixels; this puts it right
    // before the frame reads its size.
    if (cssW > 0 && cssH > 0 && (want[0] != have[0] || want[1] != have[1]))
        emscripten_set_canvas_element_size(CANVAS, want[0], want[1]);

    double now = emscripten_get_now();
    _resolution.SetRange(std::min(1.f, density), density);
    if (_lastFrameMs >= 0) _resolution.AddFrame(float(now - _lastFrameMs));
    _lastFrameMs = now;
    if (engine::Renderer* renderer = game.platform().renderer())
        renderer->SetSceneScale(_resolution.ratio() / density);
}

} // namespace app::web
