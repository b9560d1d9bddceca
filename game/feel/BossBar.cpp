#include "game/feel/BossBar.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/combat/Boss.h"
#include "game/flow/Game.h"
#include "game/services/MvTranslatedText.h"

namespace Morvane {

void BossBar::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("panel", panel);
    v.Field("fill", fill);
    v.Field("lost", lost);
    v.Field("label", label);
}

bool BossBar::shown() const {
    return panel && panel->activeSelf();
}

void BossBar::Show(bool on) {
    if (panel && panel->activeSelf() != on) panel->SetActive(on);
}

Boss* BossBar::FindBoss() {
    if (_boss && _boss->CurrentHp() > 0) return _boss.get();
    _boss = nullptr;
    if (++_sinceLook < LOOK_INTERVAL) return nullptr;
    _sinceLook = 0;
    for (Boss* b : gameObject()->world()->FindObjectsOfType<Boss>())
        if (b->isActiveAndEnabled() && b->CurrentHp() > 0) {
            _boss = b;
            break;
        }
    if (!_boss) return nullptr;
    // A new boss: its name, and a full bar to start from.
    if (label && label->key != _boss->nameKey) {
        label->key = _boss->nameKey;
        label->Refresh();
    }
    _fraction = 1;
    _lost.Reset(1);
    return _boss.get();
}

void BossBar::Update() {
    MVBehaviour::Update();
    Game* g = game();
    Boss* boss = g && g->state() == Game::States::Playing ? FindBoss() : nullptr;
    Show(boss != nullptr);
    if (!boss) return;
    const float now = boss->MaxHp() > 0 ? std::clamp(boss->CurrentHp() / boss->MaxHp(), 0.f, 1.f) : 0.f;
    if (now < _fraction) _lost.Blow();
    _fraction = now;
    _lost.Step(_fraction, engine::Time::unscaledDeltaTime());
    if (fill) fill->fillAmount = _fraction;
    if (lost) lost->fillAmount = _lost.amount;
}

} // namespace Morvane
