#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {
UiSystem*& CurrentSlot() {
    static UiSystem* current = nullptr;
    return current;
}

// {0,0,100,100} and {80,50,100,100} give {80,50,20,50}. Disjoint rectangles get a zero width or
// height, never a negative one.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    Vec2 lo = glm::max(a.min(), b.min()), hi = glm::min(a.max(), b.max());
    return {lo.x, lo.y, std::max(0.f, hi.x - lo.x), std::max(0.f, hi.y - lo.y)};
}

// Positive when p lies left of the line from a to b, negative on its right, zero on the line.
float Cross(Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Inside a convex quad of either winding (edges included).
bool InQuad(const Vec2 c[4], Vec2 p) {
    // A collapsed rectangle covers nothing (all its edge tests would read zero).
    Vec2 d1 = c[2] - c[0], d2 = c[3] - c[1];
    // The cross product of the diagonals is twice the signed area: a unit square gives 2.
    if (std::abs(d1.x * d2.y - d1.y * d2.x) < 1e-6f) return false;
    bool neg = false, pos = false;
    for (int i = 0; i < 4; ++i) {
        float d = Cross(c[i], c[(i + 1) % 4], p);
        neg |= d < 0;
        pos |= d > 0;
    }
    // Outside means left of one edge and right of another. A zero sets neither flag, which is what
    // lets points on an edge count.
    return !(neg && pos);
}

template <class T> T* EnabledOn(GameObject* go) {
    for (auto& c : go->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && !t->IsDestroyRequested()) return t;
    return nullptr;
}
} // namespace

struct UiSystem::DrawState {
    float alpha = 1;
    UiClip clip;
    bool blocks = true;
};

// Relies on the member order in the header: _provider reads _ownedProvider, and _textures reads
// _provider.
UiSystem::UiSystem(UiTextureProvider* provider)
    : _ownedProvider(provider ? nullptr : std::make_unique<NullTextureProvider>()),
      _provider(provider ? provider : _ownedProvider.get()), _textures(*_provider) {
    _previous = CurrentSlot();
    CurrentSlot() = this;
}

UiSystem::~UiSystem() {
    // An older system that dies while a newer one is current leaves the slot alone.
    if (CurrentSlot() == this) CurrentSlot() = _previous;
}

UiSystem* UiSystem::Current() {
    return CurrentSlot();
}

void UiSystem::SetScreenSize(int w, int h) {
    Screen::SetSize(w, h);
    _screen = screenSize();
}

Vec2 UiSystem::screenSize() const {
    return Vec2(float(Screen::width()), float(Screen::height()));
}

std::vector<Canvas*> UiSystem::SortedRoots() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::Enabled())
        if (!c->IsDestroyRequested() && c->gameObject()->activeInHierarchy() &&
            Canvas::IsRoot(c->gameObject()))
            roots.push_back(c);
    // Stable, so canvases with equal sortingOrder keep the order of Canvas::Enabled() from frame
    // to frame.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void UiSystem::Layout() {
    _screen = screenSize();
    // Both lists are refilled through the sink, so they hold just what this layout met.
    _scrolls.clear();
    _selectables.clear();
    UiLayoutSink sink{&_scrolls, &_selectables};
    for (Canvas* c : SortedRoots())
        LayoutCanvasTree(*c, _screen, &sink);
}

void UiSystem::Update(float dt) {
    for (RefBase& r : _selectables)
        if (auto* sel = static_cast<Selectable*>(r.GetObject())) sel->AnimatePress(dt);
    Layout();
    std::vector<RefBase> scrolls = _scrolls;
    for (RefBase& r : scrolls)
        if (auto* sc = static_cast<ScrollRect*>(r.GetObject())) sc->Tick(dt);
    Layout(); // listeners of the scroll views may have changed the layout
    for (RefBase& r : _selectables)
        if (auto* sel = static_cast<Selectable*>(r.GetObject())) sel->ApplyLook();
    BuildDrawList(_drawList);
}

void UiSystem::PostLate() {
    Update(Time::unscaledDeltaTime());
}

void UiSystem::BuildDrawList(DrawList2D& out) {
    // A glyph atlas that filled up and started over mid-list leaves the earlier text
    // pointing at old places: build the list once more on the fresh atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Taken before any text is drawn, so a restart of the atlas during this pass shows as a
        // changed number below.
        int generation = _fonts.atlas().generation();
        out.Clear();
        // Must be emptied with the list, or a second pass would record each target twice.
        _targets.clear();
        UiMeshBuilder mesh(out, _screen.y);
        UiContext ctx{_textures, _fonts};
        std::vector<Canvas*> roots = SortedRoots();
        // World canvases come first so that overlays cover them. They leave the camera's
        // projection in the mesh, hence the reset to identity after.
        DrawWorldCanvases(roots, mesh, ctx);
        mesh.SetView(Mat4(1), false);
        for (Canvas* c : roots)
            if (!c->worldSpace()) DrawNode(c->transform(), mesh, ctx, DrawState{});
        if (generation == _fonts.atlas().generation()) break;
    }
    // Uploading after the loop sends the atlas with the glyphs of the final pass in it.
    _fonts.atlas().Upload(*_provider);
}

void UiSystem::DrawWorldCanvases(const std::vector<Canvas*>& roots, UiMeshBuilder& mesh, UiContext& ctx) {
    Mat4 viewProjection(1);
    if (!worldCamera || !worldCamera(viewProjection)) return;
    // Clip space to screen pixels (y up).
    Mat4 toScreen =
        glm::translate(Mat4(1), Vec3(_screen * 0.5f, 0)) * glm::scale(Mat4(1), Vec3(_screen * 0.5f, 1));
    std::vector<std::pair<float, Canvas*>> world;
    for (Canvas* c : roots) {
        if (!c->worldSpace()) continue;
        Vec4 clip = viewProjection * Vec4(c->transform()->position(), 1);
        // The test uses the canvas's own position only; w also serves as the depth to sort by.
        if (clip.w > 1e-4f) world.emplace_back(clip.w, c); // behind the camera: not drawn
    }
    // Farthest first, so nearer canvases paint over those behind them.
    std::stable_sort(world.begin(), world.end(), [](auto& a, auto& b) { return a.first > b.first; });
    // After division by w, a clip x of 0.5 on a screen 1000 pixels wide lands at 0.5 * 500 + 500 =
    // 750.
    mesh.SetView(toScreen * viewProjection, true);
    DrawState st;
    st.blocks = false; // panels in the scene do not take pointers
    for (auto& [depth, c] : world)
        DrawNode(c->transform(), mesh, ctx, st);
}

// The state is passed by value: what a group or mask changes here reaches this object and its
// descendants, but not its siblings.
void UiSystem::DrawNode(Transform* t, UiMeshBuilder& mesh, UiContext& ctx, DrawState st) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    // One pass sorts the object's UI components out; graphics draw after the group and mask.
    RectTransform* rt = nullptr;
    Graphic* graphics[4];
    int graphicCount = 0;
    bool mask = false;
    for (auto& cp : go->components()) {
        auto* c = dynamic_cast<UiComponent*>(cp.get());
        if (!c || c->IsDestroyRequested()) continue;
        UiKind kind = c->uiKind();
        // Tested before the enabled check, so a disabled RectTransform still supplies the
        // rectangle.
        if (kind == UiKind::RectTransform) {
            rt = static_cast<RectTransform*>(c);
        } else if (!c->enabled()) {
            continue;
        } else if (kind == UiKind::CanvasGroup) {
            // Groups multiply down the tree: 0.5 inside 0.5 draws at 0.25. In the same way, a
            // nested group cannot turn blocksRaycasts back on once an ancestor has cleared it.
            st.alpha *= static_cast<CanvasGroup*>(c)->alpha;
            st.blocks &= static_cast<CanvasGroup*>(c)->blocksRaycasts;
        } else if (kind == UiKind::RectMask2D) {
            mask = true;
        } else if (kind == UiKind::Graphic && graphicCount < 4) {
            graphics[graphicCount++] = static_cast<Graphic*>(c);
        }
    }
    if (mask && rt) {
        UiRect r = rt->ScreenRect();
        // Nested masks can only shrink the clip. It is set before the graphics loop, so the mask
        // clips its own object's graphics too.
        st.clip.rect = st.clip.on ? Intersect(st.clip.rect, r) : r;
        st.clip.on = true;
    }
    for (int i = 0; i < graphicCount; ++i) {
        Graphic* g = graphics[i];
        g->Populate(mesh, ctx, st.clip, st.alpha);
        if (g->raycastTarget && st.blocks && rt) {
            // Keeps a slot and generation handle, not a pointer, because the graphic may be gone
            // by the time HitTest looks. The clip goes along so that masked-out parts do not take
            // hits.
            Target target{RefBase{g->SlotIndex(), g->SlotGeneration()}, {}, st.clip};
            rt->GetScreenCorners(target.corners);
            _targets.push_back(target);
        }
    }
    // Children follow their parent, so they paint over it and stand later in _targets.
    for (Transform* child : t->children())
        DrawNode(child, mesh, ctx, st);
}

UiHit UiSystem::HitTest(Vec2 p) const {
    UiHit hit;
    // Backwards, since the last one drawn is on top.
    for (auto it = _targets.rbegin(); it != _targets.rend(); ++it) {
        auto* g = static_cast<Graphic*>(it->graphic.GetObject());
        // Positions date from the last draw, but these flags are read live, so a graphic disabled
        // since then no longer catches the pointer.
        if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) continue;
        if (it->clip.on && !it->clip.rect.Contains(p)) continue;
        if (!InQuad(it->corners, p)) continue;
        hit.graphic = g;
        break;
    }
    if (!hit.graphic) return hit;
    // Climbs from the graphic to find who handles it. The nearest selectable or scroll view
    // becomes the handler; a selectable above a scroll view is not taken. With neither, handler
    // stays null, yet the graphic still hides whatever lies below it.
    for (Transform* t = hit.graphic->transform(); t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!hit.handler)
            if (auto* s = EnabledOn<Selectable>(go)) {
                hit.handler = hit.selectable = s;
            }
        if (auto* sc = EnabledOn<ScrollRect>(go)) {
            if (!hit.handler) hit.handler = sc;
            if (!hit.scroll) hit.scroll = sc;
        }
        // Checked last, so widgets on the root canvas object itself still count.
        if (go->GetComponent<Canvas>() && Canvas::IsRoot(go)) break;
    }
    return hit;
}

UiSystem::Press* UiSystem::FindPress(int id) {
    for (Press& p : _presses)
        if (p.id == id) return &p;
    return nullptr;
}

bool UiSystem::OwnsPointer(int id) const {
    return std::any_of(_presses.begin(), _presses.end(), [id](const Press& p) { return p.id == id; });
}

bool UiSystem::Wheel(Vec2 pos, Vec2 notches) {
    ScrollRect* sc = HitTest(pos).scroll;
    if (!sc) return false;
    sc->Scroll(notches);
    return true;
}

bool UiSystem::PointerDown(int id, Vec2 pos) {
    // Keeps at most one press per id: a second down without an up cancels the first.
    if (FindPress(id)) PointerCancel(id);
    UiHit h = HitTest(pos);
    if (!h.handler) return false;
    Press press{id, pos, {}, {}};
    if (h.selectable) {
        press.selectable.SetObject(h.selectable);
        h.selectable->OnPointerDown(pos);
    }
    // Remembered even when a button took the press, so that PointerMove can later hand it over to
    // the scroll view.
    if (h.scroll) press.scroll.SetObject(h.scroll);
    _presses.push_back(press);
    return true;
}

void UiSystem::PointerMove(int id, Vec2 pos) {
    Press* pr = FindPress(id);
    if (!pr) return;
    auto* sel = static_cast<Selectable*>(pr->selectable.GetObject());
    auto* sc = static_cast<ScrollRect*>(pr->scroll.GetObject());
    if (pr->dragging) {
        if (sc) sc->Drag(pos);
        return;
    }
    // A selectable that handles drags itself keeps the pointer, even inside a scroll view.
    if (sel && sel->HandlesDrag()) {
        sel->OnPointerDrag(pos, HitTest(pos).selectable == sel);
        return;
    }
    // Measured from the start of the press, not the last move: from (100,100) to (106,108) is 10
    // pixels, which reaches the default threshold.
    if (sc && glm::length(pos - pr->start) >= dragThreshold) {
        // The press becomes a drag of the scroll view: no click for the button under it.
        if (sel) sel->OnPointerCancel();
        // With the handle cleared, neither PointerUp nor PointerCancel can reach the button again.
        pr->selectable = {};
        pr->dragging = true;
        sc->BeginDrag(pos);
        return;
    }
    if (sel) sel->OnPointerDrag(pos, HitTest(pos).selectable == sel);
}

void UiSystem::PointerUp(int id, Vec2 pos) {
    Press* pr = FindPress(id);
    if (!pr) return;
    // Copied and erased before the widget is told, so a callback that calls back into the pointer
    // methods finds this press already gone.
    Press press = *pr;
    std::erase_if(_presses, [id](const Press& p) { return p.id == id; });
    auto* sel = static_cast<Selectable*>(press.selectable.GetObject());
    auto* sc = static_cast<ScrollRect*>(press.scroll.GetObject());
    if (press.dragging) {
        if (sc) sc->EndDrag();
    } else if (sel) {
        // The flag tells the widget whether the release was still over it.
        sel->OnPointerUp(pos, HitTest(pos).selectable == sel);
    }
}

void UiSystem::PointerCancel(int id) {
    Press* pr = FindPress(id);
    if (!pr) return;
    Press press = *pr;
    std::erase_if(_presses, [id](const Press& p) { return p.id == id; });
    // A drag is ended rather than cancelled, as the selectable was already told when the drag
    // began.
    if (press.dragging) {
        if (auto* sc = static_cast<ScrollRect*>(press.scroll.GetObject())) sc->EndDrag();
    } else if (auto* sel = static_cast<Selectable*>(press.selectable.GetObject())) {
        sel->OnPointerCancel();
    }
}

} // namespace engine
