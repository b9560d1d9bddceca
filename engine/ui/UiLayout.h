#pragma once
// The layout pass over one canvas tree: the canvas's own rectangle (the scaled screen, or
// its own size in the world), then every active element inside its parent, parents first,
// with layout groups placing their children. The UI system runs it each frame; code that
// reads rectangles before any UI frame ran (a scroll view asked for its position at once)
// gets it through EnsureLaidOut.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Canvas;
class RectTransform;

// Where the pass lists the scroll views and pressable widgets it met (optional).
struct UiLayoutSink {
    std::vector<RefBase>* scrolls = nullptr;
    std::vector<RefBase>* selectables = nullptr;
};

void LayoutCanvasTree(Canvas& canvas, Vec2 screenSize, UiLayoutSink* sink = nullptr);
// Lays out `rt` and everything below it now, active or not, from its canvas down (the
// screen size is engine::Screen's).
void LayoutSubtree(RectTransform* rt);
// LayoutSubtree when `rt` was never laid out.
void EnsureLaidOut(RectTransform* rt);

} // namespace engine
