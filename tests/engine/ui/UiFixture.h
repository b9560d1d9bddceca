/*
 * Sets up a world, a UI system and one canvas for each UI test, and offers helpers that add
 * elements, run frames and send taps. A test builds its elements, calls Step to run the world and
 * then the UI, and reads the results from ui or from the elements. The screen size and match value
 * chosen in SetUp give a canvas scale of 1, so units and pixels agree until a test changes them.
 */
#pragma once
// A world with a UI system and one canvas, plus helpers to build widgets.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine::test {

class UiFixture : public ::testing::Test {
protected:
    // A derived fixture that overrides this has to call it first, since the Make helpers need
    // canvasGo.
    void SetUp() override {
        Time::Reset();
        Debug::ClearCapture();
        // Turns off printing only; messages are still captured, and tests can search them through
        // Debug::Lines.
        Debug::SetPrinting(false);
        ui.SetScreenSize(1248, 2688);
        canvasGo = world.CreateGameObject("Canvas");
        canvas = canvasGo->AddComponent<Canvas>();
        canvas->matchWidthOrHeight = 1;
        canvasGo->AddComponent<RectTransform>();
    }
    void TearDown() override { Debug::SetPrinting(true); }

    // A null parent means the canvas. pos is the offset of the pivot from the anchors, with y up.
    RectTransform* MakeRect(const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                            Vec2 size, Vec2 pos = {0, 0}) {
        GameObject* go = world.CreateGameObject(name, parent ? parent : canvasGo->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->anchoredPosition = pos;
        return rt;
    }
    RectTransform* MakeRect(const char* name, Vec2 size, Vec2 pos = {0, 0}, Transform* parent = nullptr) {
        return MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
    }
    Button* MakeButton(const char* name, Vec2 size, Vec2 pos = {0, 0}, Transform* parent = nullptr) {
        RectTransform* rt = MakeRect(name, size, pos, parent);
        // The Image gives the button an area that pointers can hit.
        rt->gameObject()->AddComponent<Image>();
        return rt->gameObject()->AddComponent<Button>();
    }
    // A frame of the world and then of the UI (as the app runs them).
    void Step(float dt = 0.02f) {
        // The world goes first, so the UI works with this frame's changes.
        world.Frame(dt);
        ui.Update(dt);
    }
    // Screen point (y up) at the centre of an element.
    static Vec2 Center(RectTransform* rt) { return rt->ScreenRect().center(); }
    void Tap(Vec2 p, int id = 0) {
        // The release is sent only if the UI took the press.
        if (ui.PointerDown(id, p)) ui.PointerUp(id, p);
    }

    World world;
    // Declared after world, so it is destroyed before it.
    UiSystem ui;
    GameObject* canvasGo = nullptr;
    Canvas* canvas = nullptr;
};

// Inline because several test sources include this header. The default eps allows for float
// rounding in scaled layouts.
inline void ExpectRect(const UiRect& r, float x, float y, float w, float h, float eps = 0.01f) {
    EXPECT_NEAR(r.x, x, eps);
    EXPECT_NEAR(r.y, y, eps);
    EXPECT_NEAR(r.w, w, eps);
    EXPECT_NEAR(r.h, h, eps);
}

} // namespace engine::test
