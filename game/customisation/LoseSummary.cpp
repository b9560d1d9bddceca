#include "game/customisation/LoseSummary.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/customisation/FeaturesUnlock.h"
#include "game/flow/DataManager.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"
#include "game/services/GameServices.h"
#include "game/services/MvTranslatedText.h"

namespace Morvane {

namespace {

// The show, in seconds from the screen's opening.
constexpr float TITLE_DELAY = 0.1f, TITLE_DROP = 0.75f, TITLE_HEIGHT = 420;
constexpr float LEVEL_DELAY = 0.3f, LEVEL_FADE = 0.3f;
constexpr float CARD_DELAY = 0.35f, CARD_POP = 0.45f;
constexpr float KILLS_DELAY = 0.8f, KILLS_FILL = 0.6f;
constexpr float PULSE_DELAY = 1.2f, PULSE_HALF = 0.6f, PULSE_SCALE = 1.06f, GLOW_ALPHA = 0.45f;
constexpr float VIGNETTE_FADE = 0.6f;
constexpr float ICON_DELAY = 0.9f, ICON_TURN = 0.7f;

const std::vector<std::string> TIPS = {"TIP_SPELLS", "TIP_HEAL", "TIP_BODY", "TIP_ORBS", "TIP_BONUS"};

void Show(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

} // namespace

void LoseSummary::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("title", title);
    v.Field("levelLabel", levelLabel);
    v.Field("card", card);
    v.Field("killsText", killsText);
    v.Field("killsFill", killsFill);
    v.Field("progressRow", progressRow);
    v.Field("picture", picture);
    v.Field("progressFill", progressFill);
    v.Field("progressText", progressText);
    v.Field("allUnlocked", allUnlocked);
    v.Field("tipText", tipText);
    v.Field("retry", retry);
    v.Field("retryGlow", retryGlow);
    v.Field("retryIcon", retryIcon);
    v.Field("vignette", vignette);
}

std::vector<std::string> LoseSummary::TipKeys(bool bossLevel) {
    std::vector<std::string> keys = TIPS;
    if (bossLevel) keys.insert(keys.begin(), "TIP_WARNINGS");
    return keys;
}

std::string LoseSummary::TipFor(int level, int shown, bool bossLevel) {
    std::vector<std::string> keys = TipKeys(bossLevel);
    int n = int(keys.size());
    // A boss level's first loss starts with how to dodge its blows.
    int i = (((bossLevel ? 0 : level) + shown) % n + n) % n;
    return keys[size_t(i)];
}

void LoseSummary::OnEnable() {
    MVBehaviour::OnEnable();
    ShowLevel();
    ShowKills();
    ShowProgress();
    ChooseTip();
    Animate();
    ++_shown;
}

void LoseSummary::OnDisable() {
    StopAnimations();
    MVBehaviour::OnDisable();
}

void LoseSummary::ShowLevel() {
    DataManager* data = dataManager();
    if (levelLabel && data)
        MvTranslatedText::Show(levelLabel.get(), "LEVEL", {std::to_string(data->GetLevel())});
}

// The state machine shows this screen before it clears the game's counters.
void LoseSummary::ShowKills() {
    Game* g = game();
    _kills = g ? g->killNumber() : 0;
    _enemies = g ? g->maxEnemy() : 0;
    if (killsText) killsText->text = "0/" + std::to_string(_enemies);
    if (killsFill) killsFill->fillAmount = 0;
}

void LoseSummary::ShowProgress() {
    Game* g = game();
    FeaturesUnlock* track = g ? g->GetFeaturesUnlock<FeaturesUnlock>() : nullptr;
    bool ahead = track && track->HasNextStep();
    if (progressRow) progressRow->SetActive(ahead);
    if (allUnlocked) allUnlocked->SetActive(track && !ahead);
    if (!ahead) return;
    int next = track->nextStepLevel();
    float percent = std::clamp(track->GetPercent(), 0.f, 1.f);
    engine::AssetPath sprite = track->GetSprite(next);
    // A step shown by a live picture rig (no sprite) keeps its frame empty here.
    if (picture) picture->sprite = sprite;
    Show(picture.get(), !sprite.empty());
    if (progressFill) progressFill->fillAmount = percent;
    if (progressText) progressText->text = std::to_string(int(std::floor(percent * 100.f + 1e-4f))) + "%";
}

void LoseSummary::ChooseTip() {
    Game* g = game();
    DataManager* data = dataManager();
    bool boss = g && g->map && g->map->isBoss;
    ShowTip(TipFor(data ? data->GetLevel() : 1, _shown, boss));
}

void LoseSummary::ShowTip(const std::string& key) {
    _tipKey = key;
    if (tipText) MvTranslatedText::Show(tipText.get(), _tipKey);
}

void LoseSummary::StopAnimations() {
    for (engine::Object* o :
         {static_cast<engine::Object*>(this), static_cast<engine::Object*>(title.get()),
          static_cast<engine::Object*>(card.get()), static_cast<engine::Object*>(retry.get()),
          static_cast<engine::Object*>(retryGlow.get()), static_cast<engine::Object*>(retryIcon.get()),
          static_cast<engine::Object*>(vignette.get())})
        if (o) engine::tween::Kill(o);
    if (retryIcon) retryIcon->SetLocalRotation(engine::Quat(engine::Vec3(0)));
    if (vignette && _vignetteKnown) vignette->color.a = _vignetteAlpha;
    if (auto* r = title ? title->gameObject()->GetComponent<engine::RectTransform>() : nullptr) {
        engine::tween::Kill(r);
        if (_titleYKnown) r->anchoredPosition.y = _titleY;
    }
    if (levelLabel) {
        engine::tween::Kill(levelLabel.get());
        levelLabel->color.a = 1;
    }
    if (card) {
        card->SetLocalScale(engine::Vec3(1));
        if (auto* group = card->gameObject()->GetComponent<engine::CanvasGroup>()) {
            engine::tween::Kill(group);
            group->alpha = 1;
        }
    }
    if (retry) retry->SetLocalScale(engine::Vec3(1));
    if (retryGlow) retryGlow->color.a = 0;
}

void LoseSummary::Animate() {
    StopAnimations();
    if (auto* r = title ? title->gameObject()->GetComponent<engine::RectTransform>() : nullptr) {
        if (!_titleYKnown) _titleY = r->anchoredPosition.y, _titleYKnown = true;
        engine::Vec2 rest(r->anchoredPosition.x, _titleY);
        r->anchoredPosition.y = _titleY + TITLE_HEIGHT;
        engine::tween::AnchorPos(r, rest, TITLE_DROP)
            .SetEase(engine::Ease::OutBounce)
            .SetDelay(TITLE_DELAY)
            .SetUpdate(true);
    }
    if (levelLabel) {
        levelLabel->color.a = 0;
        engine::tween::Fade(levelLabel.get(), 1.f, LEVEL_FADE).SetDelay(LEVEL_DELAY).SetUpdate(true);
    }
    if (card) {
        // The card fades in as it grows.
        if (auto* group = card->gameObject()->GetComponent<engine::CanvasGroup>()) {
            group->alpha = 0;
            engine::tween::Float(group, 0.f, 1.f, CARD_POP * 0.6f, [group](float a) { group->alpha = a; })
                .SetDelay(CARD_DELAY)
                .SetUpdate(true);
        }
        card->SetLocalScale(engine::Vec3(0.f, 0.f, 1.f));
        engine::tween::Scale(card.get(), engine::Vec3(1), CARD_POP)
            .SetEase(engine::Ease::OutBack, 1.6f)
            .SetDelay(CARD_DELAY)
            .SetUpdate(true)
            .OnStart([] { services::PlayEffect("Whoosh", 0.45f, 1.3f); });
    }
    if (vignette) {
        if (!_vignetteKnown) _vignetteAlpha = vignette->color.a, _vignetteKnown = true;
        vignette->color.a = 0;
        engine::tween::Fade(vignette.get(), _vignetteAlpha, VIGNETTE_FADE).SetUpdate(true);
    }
    AnimateKills();
    AnimateRetry();
}

void LoseSummary::AnimateKills() {
    if (_enemies <= 0 || _kills <= 0) return;
    int enemies = _enemies;
    auto counted = std::make_shared<int>(0);
    engine::tween::Float(this, 0.f, float(_kills), KILLS_FILL,
                         [this, enemies, counted](float k) {
                             const int whole = int(std::floor(k + 1e-4f));
                             if (killsFill) killsFill->fillAmount = std::clamp(k / float(enemies), 0.f, 1.f);
                             if (killsText)
                                 killsText->text = std::to_string(whole) + "/" + std::to_string(enemies);
                             // A tick for each kill counted, a little higher each time.
                             if (whole > *counted)
                                 services::PlayEffect("SelectChange", 0.5f,
                                                      1.f + 0.04f * float(std::min(whole, 10)));
                             *counted = whole;
                         })
        .SetDelay(KILLS_DELAY)
        .SetUpdate(true);
}

void LoseSummary::AnimateRetry() {
    if (retry) {
        engine::tween::Scale(retry.get(), engine::Vec3(PULSE_SCALE, PULSE_SCALE, 1.f), PULSE_HALF)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetDelay(PULSE_DELAY)
            .SetUpdate(true);
    }
    if (retryGlow) {
        engine::tween::Fade(retryGlow.get(), GLOW_ALPHA, PULSE_HALF)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetDelay(PULSE_DELAY)
            .SetUpdate(true);
    }
    if (retryIcon) {
        // One clockwise turn as the button settles: try again.
        engine::Transform* icon = retryIcon.get();
        engine::tween::Float(icon, 0.f, -360.f, ICON_TURN,
                             [icon](float deg) {
                                 icon->SetLocalRotation(engine::Quat(engine::Vec3(0, 0, glm::radians(deg))));
                             })
            .SetEase(engine::Ease::OutBack, 1.2f)
            .SetDelay(ICON_DELAY)
            .SetUpdate(true);
    }
}

} // namespace Morvane
