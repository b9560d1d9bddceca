#include "game/widgets/WinSummary.h"

#include <algorithm>
#include <string>

#include "engine/core/Tween.h"
#include "game/flow/DataManager.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"
#include "game/services/MvTranslatedText.h"

namespace Morvane {

void WinSummary::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("plainRow", plainRow);
    v.Field("bossRow", bossRow);
    v.Field("levelText", levelText);
    v.Field("killsText", killsText);
    v.Field("popDelay", popDelay);
}

// The state machine shows the win screen after it moved the level on and before it clears
// the game's counters: the level won is the one before the stored one.
void WinSummary::OnEnable() {
    MVBehaviour::OnEnable();
    Game* g = game();
    DataManager* data = dataManager();
    bool boss = g && g->map && g->map->isBoss;
    if (plainRow) plainRow->SetActive(!boss);
    if (bossRow) bossRow->SetActive(boss);
    if (killsText && g)
        killsText->text = std::to_string(g->killNumber()) + "/" + std::to_string(g->maxEnemy());
    if (levelText) {
        int won = std::max(1, (data ? data->GetLevel() : 2) - 1);
        MvTranslatedText::Show(levelText.get(), "LEVEL", {std::to_string(won)});
    }
    if (!bossRow) return;
    engine::Transform* t = bossRow->transform();
    engine::tween::Kill(t);
    t->SetLocalScale(engine::Vec3(1));
    if (boss)
        engine::tween::PunchScale(t, engine::Vec3(0.35f, 0.35f, 0), 0.6f).SetDelay(popDelay).SetUpdate(true);
}

} // namespace Morvane
