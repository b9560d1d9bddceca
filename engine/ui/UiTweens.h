#pragma once
// Tweens of UI values (on the current world's tween manager): they die with their widget.
#include "engine/core/Tween.h"

namespace engine {

class Image;
class Graphic;
class Slider;
class ScrollRect;
class RectTransform;

namespace tween {
Tween& Fill(Image* image, float to, float duration);
Tween& GraphicColor(Graphic* graphic, Color to, float duration);
Tween& Fade(Graphic* graphic, float alpha, float duration);
Tween& SliderValue(Slider* slider, float to, float duration);
Tween& NormalizedPosition(ScrollRect* scroll, Vec2 to, float duration);
Tween& AnchorPos(RectTransform* rect, Vec2 to, float duration);
} // namespace tween

} // namespace engine
