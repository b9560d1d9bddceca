#include "engine/ui/UiLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {
bool Near(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-4f)));
}

template <class T> T* EnabledOn(GameObject* go) {
    for (auto& c : go->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && !t->IsDestroyRequested()) return t;
    return nullptr;
}

// The frame's pass (with a sink) skips inactive objects; passes on demand lay out
// everything, as a hidden screen's rectangles can be asked for too.
void LayoutNode(Transform* t, const UiRect& parentRect, float scale, bool interactable, UiLayoutSink* sink) {
    GameObject* go = t->gameObject();
    if (sink && !go->activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    LayoutGroup* group = nullptr;
    const SafeArea* safe = nullptr;
    Selectable* selectables[4];
    int selectableCount = 0;
    for (auto& cp : go->components()) {
        auto* c = dynamic_cast<UiComponent*>(cp.get());
        if (!c || c->IsDestroyRequested()) continue;
        switch (c->uiKind()) {
        case UiKind::RectTransform:
            rt = static_cast<RectTransform*>(c);
            break;
        case UiKind::CanvasGroup:
            if (c->enabled()) interactable &= static_cast<CanvasGroup*>(c)->interactable;
            break;
        case UiKind::LayoutGroup:
            if (c->enabled()) group = static_cast<LayoutGroup*>(c);
            break;
        case UiKind::SafeArea:
            if (c->enabled()) safe = static_cast<SafeArea*>(c);
            break;
        case UiKind::ScrollRect:
            if (sink && sink->scrolls) sink->scrolls->push_back(RefBase{c->SlotIndex(), c->SlotGeneration()});
            break;
        case UiKind::Selectable: {
            auto* sel = static_cast<Selectable*>(c);
            if (sink && sink->selectables)
                sink->selectables->push_back(RefBase{c->SlotIndex(), c->SlotGeneration()});
            if (selectableCount < 4) selectables[selectableCount++] = sel;
            if (auto* sl = dynamic_cast<Slider*>(sel)) sl->UpdateVisuals();
            break;
        }
        default:
            break;
        }
    }
    for (int i = 0; i < selectableCount; ++i)
        selectables[i]->SetGroupInteractable(interactable);
    if (group && rt) group->FitSize(*rt);
    UiRect rect = parentRect;
    if (rt) {
        rt->LayoutIn(safe ? safe->Adjust(parentRect, scale) : parentRect);
        rect = rt->rect();
    }
    if (group && rt) group->ArrangeChildren(*rt);
    for (Transform* child : t->children())
        LayoutNode(child, rect, scale, interactable, sink);
}

// The canvas's own rectangle (and, for an overlay, its placement over the screen).
RectTransform* LayoutCanvasRoot(Canvas& c, Vec2 screen) {
    auto* rt = c.gameObject()->GetComponent<RectTransform>();
    if (!rt) rt = c.gameObject()->AddComponent<RectTransform>();
    // A world canvas keeps the transform it was given; only an overlay is moved, turned and scaled
    // to the screen.
    if (c.worldSpace()) {
        c.SetScaleFactor(1);
        rt->SetFreeRect();
        return rt;
    }
    float s = c.ScaleFactorFor(screen);
    c.SetScaleFactor(s);
    Transform* t = c.transform();
    Vec3 pos(screen.x * 0.5f, screen.y * 0.5f, 0);
    // Written only when it differs, so a canvas at rest leaves its transform untouched from frame
    // to frame.
    if (!Near(t->position(), pos)) t->SetPosition(pos);
    if (t->rotation() != Quat(1, 0, 0, 0)) t->SetRotation(Quat(1, 0, 0, 0));
    Vec3 parentScale = t->parent() ? t->parent()->lossyScale() : Vec3(1);
    // Cancels the parent's scale so the world scale comes out as s: with s = 1.5 under a parent
    // scaled by 2, the local scale is 0.75. A zero parent scale is left out to avoid dividing by
    // it.
    Vec3 scale(parentScale.x != 0 ? s / parentScale.x : s, parentScale.y != 0 ? s / parentScale.y : s, 1);
    if (!Near(t->localScale(), scale)) t->SetLocalScale(scale);
    // The size is in canvas units: a 1920 x 1080 screen at s = 1.5 gives 1280 x 720.
    rt->SetRootSize(screen / s);
    return rt;
}

Vec2 ScreenSize() {
    return Vec2(float(Screen::width()), float(Screen::height()));
}

// The topmost canvas above (or on) `t`.
Canvas* RootCanvasOf(Transform* t) {
    Canvas* root = nullptr;
    for (; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}
} // namespace

void LayoutCanvasTree(Canvas& c, Vec2 screen, UiLayoutSink* sink) {
    RectTransform* rt = LayoutCanvasRoot(c, screen);
    bool interactable = true;
    if (!c.worldSpace())
        if (auto* g = EnabledOn<CanvasGroup>(c.gameObject())) interactable = g->interactable;
    for (Transform* child : c.transform()->children())
        LayoutNode(child, rt->rect(), c.worldSpace() ? 0.f : c.scaleFactor(), interactable, sink);
}

void LayoutSubtree(RectTransform* rt) {
    if (!rt) return;
    Canvas* root = RootCanvasOf(rt->transform());
    if (!root) return;
    if (root->gameObject() == rt->gameObject()) {
        LayoutCanvasTree(*root, ScreenSize(), nullptr);
        return;
    }
    // The chain from the canvas down to `rt`, each inside its parent's rectangle.
    std::vector<Transform*> chain;
    for (Transform* t = rt->transform()->parent(); t && t != root->transform(); t = t->parent())
        chain.push_back(t);
    UiRect r = LayoutCanvasRoot(*root, ScreenSize())->rect();
    float scale = root->worldSpace() ? 0.f : root->scaleFactor();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto* x = (*it)->gameObject()->GetComponent<RectTransform>()) {
            auto* safe = (*it)->gameObject()->GetComponent<SafeArea>();
            x->LayoutIn(safe && safe->enabled() ? safe->Adjust(r, scale) : r);
            r = x->rect();
        }
    LayoutNode(rt->transform(), r, scale, true, nullptr);
}

void EnsureLaidOut(RectTransform* rt) {
    // Acts only on an invalid rectangle; one that is valid but out of date is left for the next
    // pass.
    if (rt && !rt->rectValid()) LayoutSubtree(rt);
}

} // namespace engine
