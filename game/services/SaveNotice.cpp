#include "game/services/SaveNotice.h"

#include "engine/core/GameObject.h"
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
}

void SaveNotice::Show(engine::SaveProblem problem) {
    _shown = problem;
    bool on = problem != engine::SaveProblem::None;
    if (tNotice && on)
        tNotice->text = engine::Services::Translation().Translate(engine::SaveProblemNoticeKey(problem));
    if (engine::GameObject* b = banner.get()) b->SetActive(on);
}

} // namespace Morvane
