#pragma once
// The UI system: lays out every enabled canvas for the window size, runs the scroll views,
// fills a DrawList2D in draw order (canvases by sorting order, then the hierarchy depth
// first) and answers which widget lies under a screen point.
//
// Screen points are pixels with the origin at the bottom-left and y up; the draw list is in
// window pixels (y down), as the renderer wants it.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiTextures.h"

namespace engine {

class Canvas;
class Graphic;
class Selectable;
class ScrollRect;
class RectTransform;

// What lies under a screen point.
struct UiHit {
    Graphic* graphic = nullptr;   // topmost pointer target, or null
    Component* handler = nullptr; // the button, slider or scroll view that takes the pointer
    Selectable* selectable = nullptr;
    ScrollRect* scroll = nullptr; // the nearest scroll view at or above the hit
    bool OverWidget() const { return handler != nullptr; }
};

class UiSystem final : public Subsystem {
public:
    // Without a provider, textures are ids from a NullTextureProvider (headless).
    explicit UiSystem(UiTextureProvider* provider = nullptr);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The newest UI system (there is one per running game).
    static UiSystem* Current();

    // The screen size is engine::Screen's (the app sets it from the window); this sets it there.
    void SetScreenSize(int width, int height);
    Vec2 screenSize() const;

    // A whole UI frame: layout, scroll views (with their onValueChanged), looks, draw list.
    void Update(float unscaledDt);
    void PostLate() override;
    // Layout only (every canvas), e.g. before hit-testing something just created.
    void Layout();
    // Fills `out` from the current layout (and remembers the pointer targets it drew).
    void BuildDrawList(DrawList2D& out);
    const DrawList2D& drawList() const { return _drawList; }

    UiHit HitTest(Vec2 screenPos) const;

    // The camera that world-space canvases are seen through: fills the view-projection
    // matrix (world to clip space) and answers true; without one they are not drawn.
    std::function<bool(Mat4& viewProjection)> worldCamera;

    // Pointers, in screen pixels. PointerDown answers whether the UI took the pointer (it
    // started on a widget); only pointers it took get the later calls.
    bool PointerDown(int pointerId, Vec2 screenPos);
    void PointerMove(int pointerId, Vec2 screenPos);
    void PointerUp(int pointerId, Vec2 screenPos);
    void PointerCancel(int pointerId);
    bool OwnsPointer(int pointerId) const;
    // A mouse wheel over a point: the scroll view under it moves. True when one did.
    bool Wheel(Vec2 screenPos, Vec2 notches);
    // Movement (pixels) after which a press inside a scroll view becomes a drag of it.
    float dragThreshold = 10;

    UiTextureCache& textures() { return _textures; }
    FontLibrary& fonts() { return _fonts; }
    UiTextureProvider& provider() { return *_provider; }

private:
    struct Target {
        RefBase graphic;
        Vec2 corners[4];
        UiClip clip;
    };
    struct Press {
        int id;
        Vec2 start;
        RefBase selectable;
        RefBase scroll;
        bool dragging = false;
    };
    struct DrawState;
    std::vector<Canvas*> SortedRoots() const;
    void DrawWorldCanvases(const std::vector<Canvas*>& roots, UiMeshBuilder& mesh, UiContext& ctx);
    void DrawNode(Transform* t, UiMeshBuilder& mesh, UiContext& ctx, DrawState st);
    Press* FindPress(int id);

    std::unique_ptr<UiTextureProvider> _ownedProvider;
    UiTextureProvider* _provider;
    UiTextureCache _textures;
    FontLibrary _fonts;
    Vec2 _screen{1248, 2688}; // as of the last layout
    DrawList2D _drawList;
    std::vector<Target> _targets;
    std::vector<RefBase> _scrolls; // seen by the last layout
    std::vector<RefBase> _selectables;
    std::vector<Press> _presses;
    UiSystem* _previous = nullptr;
};

} // namespace engine
