#pragma once
// Canopy: leaves and vines hanging over the top corners of the screen, drawn by code (no
// picture to load). They stay inside the top band of the screen and its outer corners, take
// no pointers, and sway on the game clock, so they hold still while the game is paused.
#include "engine/ui/Graphic.h"

namespace Morvane {

class Canopy final : public engine::Graphic {
public:
    DINO_COMPONENT(Canopy, engine::Graphic)
    Canopy() { raycastTarget = false; }

    // Share of the screen's height the foliage may hang into.
    static constexpr float BAND = 0.12f;
    // Share of the screen's width each corner's foliage may reach in from its edge.
    static constexpr float REACH = 0.3f;

    void Populate(engine::UiMeshBuilder& mesh, engine::UiContext& ctx, const engine::UiClip& clip,
                  float alpha) override;
};

// The foliage over rectangle r (local units, y up) at game time t, tinted by `tint`; the
// builder's element is already begun.
void BuildCanopy(engine::UiMeshBuilder& mesh, const engine::UiRect& r, float t, engine::Color tint);

} // namespace Morvane
