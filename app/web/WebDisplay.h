#pragma once
// The canvas's pixels in the browser. The canvas gets the screen's pixel density capped at
// DEFAULT_DENSITY_CAP (phone screens are often at 3, where phone games draw at 1.5 to 2),
// or the full density when the player chose "high quality"; the UI is drawn at that density
// so text stays sharp. The 3D scene's own density follows the frame times (dynamic
// resolution) between 1 and the canvas's.
#include "engine/render/DynamicResolution.h"

namespace app {
class GameApp;
}

namespace app::web {

inline constexpr float DEFAULT_DENSITY_CAP = 2.f;

class WebDisplay {
public:
    // Before each animation frame: sizes the canvas and sets the scene's share of it.
    void BeforeFrame(GameApp& game);
    const engine::DynamicResolution& resolution() const { return _resolution; }

private:
    engine::DynamicResolution _resolution;
    double _lastFrameMs = -1;
};

// Tells the settings whether "high quality" has a cap to lift; the screen's density.
float OfferHighQuality();
// The canvas's pixels per CSS pixel for a screen of `deviceRatio`.
float CanvasDensity(float deviceRatio, bool highQuality);

} // namespace app::web
