#include "engine/ui/RegisterUi.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiComponents() {
    ComponentRegistry::Register<RectTransform>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<RectMask2D>();
    ComponentRegistry::Register<Graphic>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<RawImage>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<Selectable>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Slider>();
    ComponentRegistry::Register<ScrollRect>();
    ComponentRegistry::Register<LayoutGroup>();
    ComponentRegistry::Register<HorizontalLayoutGroup>();
    ComponentRegistry::Register<VerticalLayoutGroup>();
    ComponentRegistry::Register<SafeArea>();
    // The driver presses buttons and moves sliders and scroll views by name.
    ComponentRegistry::AddMethod<Button>("Click", [](Button& b, const Json&) { return Json(b.Click()); });
    ComponentRegistry::AddMethod<Slider>("SetValue", [](Slider& s, const Json& a) {
        if (a.size() == 1 && a[0].is_number()) s.SetValue(ArgFloat(a, 0, s.value()));
        return Json(s.value());
    });
    ComponentRegistry::AddMethod<ScrollRect>(
        "SetHorizontalNormalizedPosition", [](ScrollRect& s, const Json& a) {
            if (a.size() == 1 && a[0].is_number())
                s.SetHorizontalNormalizedPosition(ArgFloat(a, 0, s.horizontalNormalizedPosition()));
            return Json(s.horizontalNormalizedPosition());
        });
}

} // namespace engine
