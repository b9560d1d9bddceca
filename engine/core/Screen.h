#pragma once
// The screen (window drawable) size in pixels. Headless runs use the reference
// resolution of the phone layout.
namespace engine {

class Screen {
public:
    static constexpr int REFERENCE_WIDTH = 1248;
    static constexpr int REFERENCE_HEIGHT = 2688;
    static int width();
    static int height();
    static void SetSize(int w, int h);
    // The player's "high quality" choice: draw at the screen's full pixel density instead of
    // the platform's cap (the game sets it from its settings, the browser build reads it).
    static bool highQuality();
    static void SetHighQuality(bool on);
    // Whether the platform caps the density below the screen's, so that the choice matters.
    static bool highQualityOffered();
    static void SetHighQualityOffered(bool offered);
};

} // namespace engine
