#include "game/bonus/BonusMenu.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/UiTweens.h"
#include "game/bonus/BonusModule.h"
#include "game/flow/DataManager.h"
#include "game/flow/Game.h"
#include "game/services/GameServices.h"
#include "game/services/MvTranslatedText.h"

namespace Morvane {

// ---- one offered bonus ----

void BonusButton::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("bActivate", bActivate);
    v.Field("tName", tName);
    v.Field("iIcon", iIcon);
    v.Field("tInfo", tInfo);
    v.Field("data", _data);
}

void BonusButton::Setup(Bonus* bonus) {
    _data = bonus;
    SetupUI();
}

void BonusButton::SetupUI() {
    if (!_data) return;
    MvTranslatedText::Show(tName.get(), "BONUS_" + _data->key);
    if (tInfo) MvTranslatedText::Show(tInfo.get(), "BONUS_INFO_" + _data->key);
    if (iIcon) iIcon->sprite = _data->sprite;
}

void BonusButton::UpdateUI() {
    if (bActivate && _data) bActivate->interactable = !BonusModule::IsBonusActive(_data->key);
}

void BonusButton::UnlockBonus(int persistence) {
    if (!_data) return;
    BonusModule::UnlockBonus(_data->key, persistence);
    UpdateUI();
}

// ---- the menu ----

void BonusMenu::Describe(engine::FieldVisitor& v) {
    AMenu::Describe(v);
    v.Field("bNoThanks", bNoThanks);
    v.Field("_content", _content);
    v.Field("_pfBonusButton", _pfBonusButton);
    v.Field("bonusBtn", _bonusBtn);
}

// The order matters: SetupUI creates the buttons, so the list can only be gathered after it.
// Objects already marked for destruction can still be found under the content, for example when
// SetupUI has just hidden the menu, and they are left out.
void BonusMenu::Display() {
    AMenu::Display();
    SetupUI();
    _bonusBtn.clear();
    if (!_content) return;
    for (BonusButton* b : _content->GetComponentsInChildren<BonusButton>(true))
        if (!b->gameObject()->IsDestroyRequested()) _bonusBtn.push_back(b);
}

void BonusMenu::Hide() {
    AMenu::Hide();
    CleanOldBonuses();
}

void BonusMenu::Start() {
    AMenu::Start();
    if (bNoThanks)
        bNoThanks->onClick.AddListener(this, [this] { services::ShowInterstitial([this] { Hide(); }); });
}

void BonusMenu::SetupUI() {
    BonusModule::Reset();
}

// Returns null when the template can't be used, so callers must test the result. Without a content
// object the button goes directly under the menu.
BonusButton* BonusMenu::AddBonusBtn(Bonus* bonus) {
    engine::Transform* parent = _content ? _content->transform() : transform();
    engine::GameObject* go = engine::InstantiateTemplate(_pfBonusButton.path, parent);
    BonusButton* button = go ? go->GetComponent<BonusButton>() : nullptr;
    if (!button) {
        engine::Debug::LogError("BonusMenu '" + gameObject()->Path() + "': _pfBonusButton '" +
                                _pfBonusButton.path +
                                "' is not a bonus button template; the bonus is not offered");
        // The template may have produced an object without a BonusButton; it must not stay behind
        // in the menu.
        if (go) engine::Destroy(go);
        return nullptr;
    }
    go->SetActive(true);
    button->SetData(bonus);
    button->SetupUI();
    return button;
}

void BonusMenu::CleanOldBonuses() {
    if (!_content) return;
    for (engine::Transform* child : _content->transform()->children())
        engine::Destroy(child->gameObject());
}

void BonusMenu::DeactivateAll() {
    if (BonusModule* m = BonusModule::Instance()) m->DeactivateAll();
}

// ---- the rewarded offer ----

void BMReward::Describe(engine::FieldVisitor& v) {
    BonusMenu::Describe(v);
    v.Field("persistence", persistence);
}

// The alpha has to be read before any fade has run, since RestoreNoThanks treats it as the full
// value.
void BMReward::Awake() {
    BonusMenu::Awake();
    engine::Image* image = bNoThanks ? bNoThanks->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (image) _noThanksAlpha = image->color.a;
}

// The custom menu is switched off and the decline button restored before the base call, because
// SetupUI may already hide the offer. Hide brings the custom menu back, and switching it off
// afterwards would undo that.
void BMReward::Display() {
    Game* g = GAME.get();
    if (g && g->menuHome && g->menuHome->customMenu) g->menuHome->customMenu->SetActive(false);
    if (bNoThanks) {
        bNoThanks->gameObject()->SetActive(true);
        RestoreNoThanks();
    }
    BonusMenu::Display();
    DataManager* data = dataManager();
    const int level = data ? data->GetLevel() : DataManager::DEFAULT_LEVEL;
    // Never offered on the first level, nor while an allowed bonus still runs.
    if (level == 1 || !BonusModule::GetActiveBonuses().empty()) Hide();
}

// The base call must come first: it recomputes which bonuses the level allows, and the candidates
// are taken from that list.
void BMReward::SetupUI() {
    BonusMenu::SetupUI();
    std::vector<Bonus*> candidates = BonusModule::GetInactiveBonuses();
    if (candidates.empty()) {
        Hide();
        return;
    }
    // Draws without repeats by erasing each pick. With three candidates the first index is 0 to 2;
    // if 1 is drawn, the first and third remain and the next index is 0 or 1. A button that fails
    // to build still uses up its draw.
    for (int i = 0; i < 2 && !candidates.empty(); ++i) {
        const int pick = engine::Random::Range(0, int(candidates.size()));
        if (BonusButton* button = AddBonusBtn(candidates[size_t(pick)])) OfferReward(button);
        candidates.erase(candidates.begin() + pick);
    }
}

// The advertisement can outlast both the button and the menu, so the callback holds references
// that are checked on arrival, plus its own copies of the key and the number of games.
void BMReward::OfferReward(BonusButton* button) {
    if (!button->bActivate) return;
    engine::Ref<BonusButton> ref = button;
    const std::string key = button->data() ? button->data()->key : "";
    button->bActivate->onClick.AddListener(button, [this, ref, key] {
        engine::Ref<BMReward> self = this;
        const int won = persistence;
        services::ShowRewarded([self, ref, key, won](bool rewarded) {
            if (!rewarded) return; // the button stays and can be tapped again
            if (BMReward* menu = self.get())
                menu->OnRewarded(ref, key);
            else
                BonusModule::UnlockBonus(key, won); // the menu is gone; the reward is still earned
        });
    });
}

void BMReward::OnRewarded(engine::Ref<BonusButton> button, const std::string& key) {
    BonusButton* b = button.get();
    if (!b) { // the offer was closed meanwhile: the reward is still the user's
        BonusModule::UnlockBonus(key, persistence);
        return;
    }
    // Going through the button also makes it unpressable, as its bonus is now active.
    b->UnlockBonus(persistence);
    if (b->bActivate)
        if (auto* image = b->bActivate->gameObject()->GetComponent<engine::Image>())
            image->color = engine::Color{0, 1, 0, 1};
    OnClickBonus();
}

// Retires the decline button after a reward and brings the custom menu back, while the offered
// buttons stay. Once the decline button is inactive, later rewards return here without doing
// anything.
void BMReward::OnClickBonus() {
    if (!bNoThanks || !bNoThanks->gameObject()->activeInHierarchy()) return;
    engine::Image* image = bNoThanks->gameObject()->GetComponent<engine::Image>();
    engine::Ref<BMReward> self = this;
    auto close = [self] {
        BMReward* menu = self.get();
        if (!menu) return;
        if (menu->bNoThanks) menu->bNoThanks->gameObject()->SetActive(false);
        DisplayCustom();
    };
    // With no image there is nothing to fade, so the closing step runs at once.
    if (!image) {
        close();
        return;
    }
    engine::tween::Fade(image, 0.f, FADE_TIME).SetEase(engine::Ease::Linear).OnComplete(close);
}

// Calls AMenu::Hide directly and repeats the cleanup of BonusMenu::Hide, then hands the screen to
// the custom menu.
void BMReward::Hide() {
    AMenu::Hide();
    CleanOldBonuses();
    DisplayCustom();
}

void BMReward::DisplayCustom() {
    Game* g = GAME.get();
    if (g && g->menuHome) g->menuHome->DisplayCustom(true);
}

// The decline button faded out after the last reward; it comes back whole.
void BMReward::RestoreNoThanks() {
    engine::Image* image = bNoThanks ? bNoThanks->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (!image) return;
    // A fade still running would overwrite the restored alpha on its next step.
    engine::tween::Kill(image);
    image->color.a = _noThanksAlpha;
}

} // namespace Morvane
