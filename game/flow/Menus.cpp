#include "game/flow/Menus.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/flow/Bridges.h"
#include "game/flow/DataManager.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"
#include "game/services/GameServices.h"
#include "game/services/MvTranslatedText.h"
#include "game/widgets/ButtonCooldown.h"
#include "game/widgets/VisualMotion.h"

namespace Morvane {

void AMenu::Display() {
    gameObject()->SetActive(true);
}
void AMenu::Hide() {
    gameObject()->SetActive(false);
}

void AMenu::ReturnHome() {
    services::ShowInterstitial(
        [] {
            // Game is looked up when the callback runs, and nothing of the calling screen is
            // captured, so the callback does not depend on that screen.
            if (Game* g = Game::Instance()) g->SetState(Game::States::Home);
        },
        -1.f, false);
}

// Home screen

void MenuHome::Describe(engine::FieldVisitor& v) {
    AMenu::Describe(v);
    v.Field("bPlay", bPlay);
    v.Field("bSetting", bSetting);
    v.Field("customMenu", customMenu);
    v.Field("bonusMenu", bonusMenu);
    v.Field("noConnection", noConnection);
    v.Field("levelLabel", levelLabel);
}

void MenuHome::Display() {
    AMenu::Display();
    ShowLevel();
}

void MenuHome::ShowLevel() {
    if (DataManager* data = dataManager(); data && levelLabel)
        MvTranslatedText::Show(levelLabel.get(), "LEVEL", {std::to_string(data->GetLevel())});
}

void MenuHome::Start() {
    AMenu::Start();
    if (bSetting) bSetting->onClick.AddListener(this, [] { bridge::ShowSettingsPanel(); });
    ShowLevel();
}

void MenuHome::LateUpdate() {
    AMenu::LateUpdate();
    // Polled every frame so the notice follows the connection; during an ad it keeps its last
    // setting.
    if (!services::IsAdOnScreen()) CheckConnection();
}

void MenuHome::CheckConnection() {
    if (noConnection) noConnection->SetActive(!bridge::IsOnline());
}

void MenuHome::DisplayCustom(bool value) {
    // Opening the assembly panel closes the bonus offer, but closing the panel does not bring the
    // offer back.
    if (value && bonusMenu) bonusMenu->gameObject()->SetActive(false);
    if (customMenu) customMenu->SetActive(value);
}

void MenuHome::EnablePlay(bool value, const std::string& reasonKey) {
    if (!bPlay) return;
    bPlay->interactable = value;
    // Only a Play that can be pressed beats for attention; a locked one stands still.
    if (auto* beat = bPlay->gameObject()->GetComponent<BounceScale>(); beat && beat->enabled() != value)
        beat->SetEnabled(value);
    if (auto* label = bPlay->gameObject()->GetComponentInChildren<engine::Text>(true))
        MvTranslatedText::Show(label, value || reasonKey.empty() ? "PLAY" : reasonKey);
}

// In-game screen

void MenuGame::Describe(engine::FieldVisitor& v) {
    AMenu::Describe(v);
    v.Field("bBack", bBack);
    v.Field("bSpell1", bSpell1);
    v.Field("bSpell2", bSpell2);
    v.Field("spellIcon1", spellIcon1);
    v.Field("spellIcon2", spellIcon2);
    v.Field("bExplosion", bExplosion);
    v.Field("pausePanel", pausePanel);
    v.Field("bResume", bResume);
    v.Field("bQuit", bQuit);
    v.Field("canopy", canopy);
}

void MenuGame::Awake() {
    AMenu::Awake();
    engine::Transform* counter = transform()->Find("UIGame/KillCounter");
    _killCounter = counter;
    if (counter) _textKills = counter->gameObject()->GetComponentInChildren<engine::Text>(true);
    if (!_textKills)
        engine::Debug::LogError("MenuGame '" + gameObject()->Path() +
                                "': no text under 'UIGame/KillCounter'; the kill counter is not shown");
    if (Game* g = game()) {
        g->updateDelegate.AddListener(this, [this](int kills, int max) { UpdateUIKills(kills, max); });
        g->TriggerUpdateUiKill();
    }
}

void MenuGame::OnEnable() {
    AMenu::OnEnable();
    Game* g = game();
    if (g) g->ResetEnemyUI();
    if (pausePanel) pausePanel->SetActive(false);
    if (canopy) canopy->SetActive(g && g->map && g->map->canopy);
}

void MenuGame::OnDisable() {
    Resume(); // a game that ends while paused leaves the clock running again
    AMenu::OnDisable();
}

void MenuGame::Start() {
    AMenu::Start();
    // Without a pause panel the back button leaves at once.
    if (bBack) bBack->onClick.AddListener(this, [this] { pausePanel ? Pause() : ReturnHome(); });
    if (bResume) bResume->onClick.AddListener(this, [this] { Resume(); });
    if (bQuit)
        bQuit->onClick.AddListener(this, [this] {
            Resume();
            ReturnHome();
        });
}

void MenuGame::Pause() {
    if (_paused || !pausePanel) return;
    _paused = true;
    _timeScaleBeforePause = engine::Time::timeScale();
    engine::Time::SetTimeScale(0);
    pausePanel->SetActive(true);
}

void MenuGame::Resume() {
    if (pausePanel) pausePanel->SetActive(false);
    if (!_paused) return;
    _paused = false;
    engine::Time::SetTimeScale(_timeScaleBeforePause);
}

void MenuGame::UpdateUIKills(int killNumber, int maxEnemy) {
    // Three kills out of eight read "3/8".
    if (_textKills) _textKills->text = std::to_string(killNumber) + "/" + std::to_string(maxEnemy);
}

void MenuGame::SetSprites(const std::vector<engine::GameObject*>& spells) {
    // Only the first two spells have an icon; with a shorter list the remaining icon keeps its
    // sprite.
    if (spells.size() > 0 && spellIcon1) spellIcon1->sprite = bridge::SpellSprite(spells[0]);
    if (spells.size() > 1 && spellIcon2) spellIcon2->sprite = bridge::SpellSprite(spells[1]);
}

void MenuGame::SetCooldown(float c1, float c2) {
    if (bSpell1) bSpell1->SetCooldown(c1);
    if (bSpell2) bSpell2->SetCooldown(c2);
}

// Lose and win screens

void MenuLose::Describe(engine::FieldVisitor& v) {
    AMenu::Describe(v);
    v.Field("bRetry", bRetry);
}

void MenuLose::Start() {
    AMenu::Start();
    if (bRetry) bRetry->onClick.AddListener(this, [] { ReturnHome(); });
}

void MenuWin::Describe(engine::FieldVisitor& v) {
    AMenu::Describe(v);
    v.Field("bNext", bNext);
}

void MenuWin::Start() {
    AMenu::Start();
    // Goes through the virtual SetNextButton, so a derived win screen can decide what its button
    // does.
    SetNextButton(bNext.get());
}

void MenuWin::SetNextButton(engine::Button* b) {
    if (b) b->onClick.AddListener(this, [] { ReturnHome(); });
}

} // namespace Morvane
