#pragma once
// WinSummary: the line of the win screen under the unlock bar, on each showing: the level just
// won and how many of its enemies fell, or, after a boss level, that the boss is defeated,
// popping in.
#include "engine/ui/Text.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class WinSummary : public MVBehaviour {
public:
    DINO_COMPONENT(WinSummary, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void OnEnable() override;

    engine::Ref<engine::GameObject> plainRow;
    engine::Ref<engine::GameObject> bossRow;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> killsText;
    float popDelay = 0.6f;

    bool bossShown() const { return bossRow && bossRow->activeSelf(); }
};

} // namespace Morvane
