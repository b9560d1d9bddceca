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
};

} // namespace engine
