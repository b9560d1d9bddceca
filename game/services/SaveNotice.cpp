#include "game/services/SaveNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"
#include "engine/store/Prefs.h"

namespace Morvane {

void SaveNotice::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("banner", banner);
    v.Field("tNotice", tNotice);
}

void SaveNotice::Start() {
    MVBehaviour::Start();
    engine::Services::Translation().onLanguageChanged.AddListener(this, [this](const std::string&) {
        engine::SaveProblem shown = _shown;
        _shown = engine::SaveProblem::None;
        Show(shown);
    });
    Show(engine::Prefs::Status().problem);
}

void SaveNotice::OnDestroyNotQuitting() {
    engine::Services::Translation().onLanguageChanged.RemoveListeners(this);
}

void SaveNotice::Update() {
    engine::SaveProblem now = engine::Prefs::Status().problem;
    if (now != _shown) Show(now);
    if (_shown != engine::SaveProblem::None) Place();
}

void SaveNotice::Place() {
    auto* rt = banner ? banner->GetComponent<engine::RectTransform>() : nullptr;
    auto* root = gameObject()->GetComponent<engine::RectTransform>();
    engine::World* world = engine::World::Current();
    if (!rt || !root || !world) return;
    if (!_homeKnown) {
        _homeAnchorMin = rt->anchorMin, _homeAnchorMax = rt->anchorMax;
        _homeSize = rt->sizeDelta, _homePosition = rt->anchoredPosition;
        _homeKnown = true;
    }
    engine::RectTransform* slot = nullptr;
    for (NoticeSlot* s : world->FindObjectsOfType<NoticeSlot>())
        if (auto* r = s->gameObject()->GetComponent<engine::RectTransform>(); r && r->rectValid()) {
            slot = r;
            break;
        }
    float width = float(engine::Screen::width()), height = float(engine::Screen::height());
    if (!slot || width <= 0 || height <= 0) {
        rt->SetAnchors(_homeAnchorMin, _homeAnchorMax);
        rt->sizeDelta = _homeSize;
        rt->anchoredPosition = _homePosition;
        return;
    }
    // The slot's screen pixels in this canvas's units, from its bottom-left corner.
    engine::UiRect px = slot->ScreenRect();
    engine::Vec2 scale(root->rect().w / width, root->rect().h / height);
    rt->SetAnchors(engine::Vec2(0), engine::Vec2(0));
    rt->sizeDelta = engine::Vec2(px.w, px.h) * scale;
    rt->anchoredPosition = px.center() * scale;
}

void SaveNotice::Show(engine::SaveProblem problem) {
    _shown = problem;
    bool on = problem != engine::SaveProblem::None;
    if (tNotice && on)
        tNotice->text = engine::Services::Translation().Translate(engine::SaveProblemNoticeKey(problem));
    if (engine::GameObject* b = banner.get()) b->SetActive(on);
    if (on) Place();
}

} // namespace Morvane
