#include "engine/ui/UiLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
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

void LayoutNode(Transform* t, const UiRect& parentRect, bool interactable, UiLayoutSink* sink) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    LayoutGroup* group = nullptr;
    Selectable* selectables[4];
    int selectableCount = 0;
    for (auto& cp : go->components()) {
        Component* c = cp.get();
        if (c->IsDestroyRequested()) continue;
        if (auto* r = dynamic_cast<RectTransform*>(c))
            rt = r;
        else if (auto* g = dynamic_cast<CanvasGroup*>(c); g && g->enabled())
            interactable &= g->interactable;
        else if (auto* l = dynamic_cast<LayoutGroup*>(c); l && l->enabled())
            group = l;
        else if (auto* sc = dynamic_cast<ScrollRect*>(c)) {
            if (sink && sink->scrolls)
                sink->scrolls->push_back(RefBase{sc->SlotIndex(), sc->SlotGeneration()});
        } else if (auto* sel = dynamic_cast<Selectable*>(c)) {
            if (sink && sink->selectables)
                sink->selectables->push_back(RefBase{sel->SlotIndex(), sel->SlotGeneration()});
            if (selectableCount < 4) selectables[selectableCount++] = sel;
            if (auto* sl = dynamic_cast<Slider*>(sel)) sl->UpdateVisuals();
        }
    }
    for (int i = 0; i < selectableCount; ++i)
        selectables[i]->SetGroupInteractable(interactable);
    if (group && rt) group->FitSize(*rt);
    UiRect rect = parentRect;
    if (rt) {
        rt->LayoutIn(parentRect);
        rect = rt->rect();
    }
    if (group && rt) group->ArrangeChildren(*rt);
    for (Transform* child : t->children())
        LayoutNode(child, rect, interactable, sink);
}

} // namespace

void LayoutCanvasTree(Canvas& c, Vec2 screen, UiLayoutSink* sink) {
    auto* rt = c.gameObject()->GetComponent<RectTransform>();
    if (!rt) rt = c.gameObject()->AddComponent<RectTransform>();
    if (c.worldSpace()) {
        c.SetScaleFactor(1);
        rt->SetFreeRect();
        for (Transform* child : c.transform()->children())
            LayoutNode(child, rt->rect(), true, sink);
        return;
    }
    float s = c.ScaleFactorFor(screen);
    c.SetScaleFactor(s);
    Transform* t = c.transform();
    Vec3 pos(screen.x * 0.5f, screen.y * 0.5f, 0);
    if (!Near(t->position(), pos)) t->SetPosition(pos);
    if (t->rotation() != Quat(1, 0, 0, 0)) t->SetRotation(Quat(1, 0, 0, 0));
    Vec3 parentScale = t->parent() ? t->parent()->lossyScale() : Vec3(1);
    Vec3 scale(parentScale.x != 0 ? s / parentScale.x : s, parentScale.y != 0 ? s / parentScale.y : s, 1);
    if (!Near(t->localScale(), scale)) t->SetLocalScale(scale);
    rt->SetRootSize(screen / s);
    bool interactable = true;
    if (auto* g = EnabledOn<CanvasGroup>(c.gameObject())) interactable = g->interactable;
    for (Transform* child : t->children())
        LayoutNode(child, rt->rect(), interactable, sink);
}

void EnsureLaidOut(RectTransform* rt) {
    if (!rt || rt->rectValid()) return;
    Canvas* root = nullptr;
    for (Transform* t = rt->transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    if (root && root->gameObject()->activeInHierarchy())
        LayoutCanvasTree(*root, Vec2(float(Screen::width()), float(Screen::height())), nullptr);
}

} // namespace engine
