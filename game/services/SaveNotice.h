#pragma once
// SaveNotice: the banner that tells the player their progress is not being saved, and why
// (a full device, a save held by another program, a read-only folder, a newer version's
// save...), in their language. It shows while saving is off and hides once saving resumes.
// Each screen marks with a NoticeSlot the free place where the banner covers none of its
// controls or pictures; the banner sits there while that screen is up.
#include <string>

#include "engine/core/Ref.h"
#include "engine/store/SaveStatus.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

// Where the save notice goes while the screen that holds this is shown.
class NoticeSlot : public MVBehaviour {
public:
    DINO_COMPONENT(NoticeSlot, MVBehaviour)
};

class SaveNotice : public MVBehaviour {
public:
    DINO_COMPONENT(SaveNotice, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::GameObject> banner;
    engine::Ref<engine::Text> tNotice;

    void Start() override;
    void Update() override;
    void OnDestroyNotQuitting() override;

private:
    void Show(engine::SaveProblem problem);
    // Over the shown screen's slot, or where the template put it when no screen has one.
    void Place();

    engine::Vec2 _homeAnchorMin{0}, _homeAnchorMax{0}, _homeSize{0}, _homePosition{0};
    bool _homeKnown = false;
    engine::SaveProblem _shown = engine::SaveProblem::None;
};

} // namespace Morvane
