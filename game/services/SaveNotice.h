#pragma once
// SaveNotice: the banner that tells the player their progress is not being saved, and why
// (a full device, a save held by another program, a read-only folder, a newer version's
// save...), in their language. It shows while saving is off and hides once saving resumes.
#include <string>

#include "engine/core/Ref.h"
#include "engine/store/SaveStatus.h"
#include "engine/ui/Text.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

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

    engine::SaveProblem _shown = engine::SaveProblem::None;
};

} // namespace Morvane
