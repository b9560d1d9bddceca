#include "UiFixture.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace engine;
using namespace engine::test;

namespace {

// Life bars: world-space canvases seen through a camera, under the overlay.
class WorldCanvasTest : public UiFixture {
protected:
    // A 100 x 10 unit bar at 0.02 world units per unit (2 x 0.2 in the world), red fill.
    Canvas* MakeBar(Vec3 worldPos, Color color) {
        GameObject* go = world.CreateGameObject("LifeBar");
        auto* c = go->AddComponent<Canvas>();
        c->renderMode = CanvasRenderMode::WorldSpace;
        go->AddComponent<RectTransform>()->sizeDelta = {100, 10};
        go->transform()->SetPosition(worldPos);
        go->transform()->SetLocalScale(Vec3(0.02f));
        RectTransform* fill = MakeRect("Fill", go->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
        auto* img = fill->gameObject()->AddComponent<Image>();
        img->color = color;
        img->type = ImageType::Filled;
        img->fillMethod = FillMethod::Horizontal;
        img->fillAmount = 0.5f;
        return c;
    }
    // Extent in window pixels of the vertices with this colour.
    static UiRect ExtentOf(const DrawList2D& dl, Color c) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (auto& v : dl.vertices)
            if (v.color == c) {
                lo = glm::min(lo, v.pos);
                hi = glm::max(hi, v.pos);
            }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

TEST_F(WorldCanvasTest, BarsAreProjectedThroughTheCamera) {
    // 20 x 40 world units fill the 1248 x 2688 screen: 62.4 and 67.2 pixels per unit.
    ui.worldCamera = [](Mat4& vp) {
        vp = glm::ortho(-10.f, 10.f, -20.f, 20.f, -100.f, 100.f);
        return true;
    };
    MakeBar({5, 10, 0}, Color(1, 0, 0));
    Step();
    UiRect r = ExtentOf(ui.drawList(), Color(1, 0, 0));
    // Half filled from the left: from x = 4 to 5 in the world, 0.2 high around y = 10.
    ExpectRect(r, (4 + 10) * 62.4f, 2688 - (10.1f + 20) * 67.2f, 62.4f, 0.2f * 67.2f, 0.05f);
    // Panels in the scene take no pointers.
    EXPECT_EQ(ui.HitTest({14.5f * 62.4f, 30 * 67.2f}).graphic, nullptr);
}

TEST_F(WorldCanvasTest, FartherBarsDrawFirstAndSmallerAndTheOverlayDrawsLast) {
    ui.worldCamera = [](Mat4& vp) {
        vp = glm::perspective(glm::radians(60.f), 1248.f / 2688, 0.1f, 100.f) *
             glm::lookAt(Vec3(0, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0));
        return true;
    };
    MakeRect("Hud", {100, 100})->gameObject()->AddComponent<Image>()->color = Color(0, 0, 1);
    canvas->sortingOrder = -5;            // still above the scene panels
    MakeBar({0, 0, -5}, Color(1, 0, 0));  // near
    MakeBar({0, 0, -20}, Color(0, 1, 0)); // far
    MakeBar({0, 0, 5}, Color(1, 1, 0));   // behind the camera
    Step();
    const DrawList2D& dl = ui.drawList();
    std::vector<Color> order;
    for (size_t i = 0; i < dl.vertices.size(); i += 4)
        order.push_back(dl.vertices[i].color);
    EXPECT_EQ(order, (std::vector<Color>{Color(0, 1, 0), Color(1, 0, 0), Color(0, 0, 1)}));
    UiRect nearBar = ExtentOf(dl, Color(1, 0, 0)), farBar = ExtentOf(dl, Color(0, 1, 0));
    EXPECT_NEAR(nearBar.w / farBar.w, 4, 0.01f);
    // Without a camera the panels are not drawn at all.
    ui.worldCamera = nullptr;
    Step();
    EXPECT_EQ(ui.drawList().vertices.size(), 4u);
}

} // namespace
