#include "engine/ui/LayoutGroup.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
std::vector<RectTransform*> Children(RectTransform& self) {
    std::vector<RectTransform*> out;
    for (Transform* t : self.transform()->children())
        if (t->gameObject()->activeSelf())
            if (auto* rt = t->gameObject()->GetComponent<RectTransform>(); rt && !rt->ignoreLayout)
                out.push_back(rt);
    return out;
}
} // namespace

void LayoutGroup::Describe(FieldVisitor& v) {
    v.Field("spacing", spacing);
    v.Field("paddingStart", paddingStart);
    v.Field("paddingEnd", paddingEnd);
    v.Field("fitContent", fitContent);
}

void LayoutGroup::FitSize(RectTransform& self) {
    if (!fitContent) return;
    int a = axis();
    auto kids = Children(self);
    float total = paddingStart + paddingEnd;
    for (size_t i = 0; i < kids.size(); ++i)
        total += kids[i]->sizeDelta[a] + (i ? spacing : 0);
    // With stretched anchors the parent's span adds to sizeDelta: fit only pinned axes.
    if (self.anchorMin[a] == self.anchorMax[a]) self.sizeDelta[a] = total;
}

void LayoutGroup::ArrangeChildren(RectTransform& self) {
    int a = axis();
    float pos = paddingStart;
    for (RectTransform* c : Children(self)) {
        // Horizontal rows run from the left edge, vertical columns from the top edge.
        float edge = a == 0 ? 0.f : 1.f;
        c->anchorMin[a] = c->anchorMax[a] = edge;
        c->pivot[a] = edge;
        c->anchoredPosition[a] = a == 0 ? pos : -pos;
        pos += c->sizeDelta[a] + spacing;
    }
}

} // namespace engine
