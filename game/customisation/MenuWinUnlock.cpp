#include "game/customisation/MenuWinUnlock.h"

#include <cmath>

#include "engine/core/Tween.h"
#include "game/customisation/FeaturesUnlock.h"
#include "game/flow/Game.h"
#include "game/services/GameServices.h"

namespace Morvane {

namespace {

void Show(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

void ShowParent(engine::Component* c, bool on) {
    if (c && c->transform()->parent()) c->transform()->parent()->gameObject()->SetActive(on);
}

} // namespace

void MenuWinUnlock::Describe(engine::FieldVisitor& v) {
    MenuWin::Describe(v);
    v.Field("_fxUnlock", _fxUnlock);
    v.Field("_unlockUI", _unlockUI);
    v.Field("bClaim", bClaim);
    v.Field("bUnlock", bUnlock);
    v.Field("bLose", bLose);
    v.Field("bUnlockNow", bUnlockNow);
    v.Field("_backImg", _backImg);
    v.Field("_fillImg", _fillImg);
    v.Field("_backRawImg", _backRawImg);
    v.Field("_rawImg", _rawImg);
    v.Field("_mask", _mask);
    v.Field("_percentTxt", _percentTxt);
    v.Field("_barFill", _barFill);
    v.Field("_isSprite", _isSprite);
    v.Field("_doubleLock", _doubleLock);
}

FeaturesUnlock* MenuWinUnlock::Track() {
    Game* g = GAME.get();
    return g ? g->GetFeaturesUnlock<FeaturesUnlock>() : nullptr;
}

void MenuWinUnlock::GoHome() {
    if (Game* g = GAME.get()) g->SetState(Game::States::Home);
}

void MenuWinUnlock::Start() {
    AMenu::Start();
    // The next and lose buttons share one handler: both return home without claiming anything.
    SetNextButton(bNext.get());
    SetUnlockButton(bUnlock.get());
    SetNextButton(bLose.get());
    SetUnlockFreeButton(bClaim.get());
    if (bUnlockNow)
        bUnlockNow->onClick.AddListener(this, [] {
            services::ShowRewarded([](bool rewarded) {
                if (!rewarded) return;
                if (FeaturesUnlock* track = Track()) track->UnlockNow();
            });
        });
    if (_unlockUI) _unlockUI->SetActive(true);
}

void MenuWinUnlock::Update() {
    MenuWin::Update();
    RefreshTexture();
    bool ready = services::IsRewardBasedVideo();
    if (bUnlockNow) bUnlockNow->interactable = ready;
    if (bUnlock) bUnlock->interactable = ready;
}

void MenuWinUnlock::LateUpdate() {
    MenuWin::LateUpdate();
    if (_percentTxt) _percentTxt->text = PercentText(Fill());
}

// The value is rounded down, so 0.4 shows 40% and 0.999 still shows 99%.
std::string MenuWinUnlock::PercentText(float fill) {
    // A hair of tolerance so that a fill that lands on a whole percentage shows it.
    return std::to_string(int(std::floor(fill * 100.f + 1e-4f))) + "%";
}

// Buttons

void MenuWinUnlock::SetNextButton(engine::Button* b) {
    if (b) b->onClick.AddListener(this, [] { ReturnHome(); });
}

void MenuWinUnlock::SetUnlockButton(engine::Button* b) {
    if (!b) return;
    b->onClick.AddListener(this, [] {
        // The callback captures nothing and looks up the track when the placement ends, so it does
        // not depend on this screen still being there. Without a reward the user stays here and
        // can choose again.
        services::ShowRewarded([](bool rewarded) {
            if (!rewarded) return;
            if (FeaturesUnlock* track = Track()) track->UnlockCurrent();
            GoHome();
        });
    });
}

void MenuWinUnlock::SetUnlockFreeButton(engine::Button* b) {
    if (!b) return;
    b->onClick.AddListener(this, [] {
        if (FeaturesUnlock* track = Track()) track->UnlockCurrent();
        GoHome();
    });
}

void MenuWinUnlock::SetGetButton(engine::Button* b) {
    SetNextButton(b);
}

// The button bUnlockNow is not in this group; UpdateUI and DeactiveUnlock set it themselves.
void MenuWinUnlock::DeactivateButtons() {
    Show(bNext.get(), false);
    Show(bUnlock.get(), false);
    Show(bLose.get(), false);
    Show(bClaim.get(), false);
}

// This only turns buttons on, so the others must be hidden beforehand, as UpdateUI does. A
// double-locked step not yet claimed gets the rewarded button, then the leave button after
// LOSE_DELAY. A step reached through UnlockNow arrives as already claimed and gets the free
// button, even when double-locked.
void MenuWinUnlock::SetActiveButtons(bool claim, bool alreadyClaim) {
    if (claim && _doubleLock && !alreadyClaim) {
        Show(bUnlock.get(), true);
        InvokeCallback(LOSE_DELAY, [this] { Show(bLose.get(), true); });
        return;
    }
    Show(claim ? bClaim.get() : bNext.get(), true);
}

// Picture and progress

float MenuWinUnlock::Fill() const {
    engine::Image* img = FillImage();
    return img ? img->fillAmount : 0.f;
}

void MenuWinUnlock::SetFill(float value) {
    if (engine::Image* img = FillImage()) img->fillAmount = value;
    if (_barFill) _barFill->fillAmount = value;
}

// While the bar fills, a tick for every tenth it passes, each a little higher.
void MenuWinUnlock::TickFill(float from, float to) {
    int a = int(std::floor(from * 10.f + 1e-4f)), b = int(std::floor(to * 10.f + 1e-4f));
    if (b > a && b <= 10) services::PlayEffect("SelectChange", 0.6f, 1.f + 0.05f * float(b));
}

void MenuWinUnlock::SetUI(const engine::AssetPath& sprite, float percent, bool doubleLock) {
    if (_backImg) _backImg->sprite = sprite;
    if (_fillImg) _fillImg->sprite = sprite;
    // The mode must be set before SetFill, because it decides whether the fill goes to _fillImg or
    // _mask.
    _isSprite = true;
    _doubleLock = doubleLock;
    SetFill(percent);
    Show(_backImg.get(), true);
    Show(_fillImg.get(), true);
    Show(_backRawImg.get(), false);
    Show(_mask.get(), false);
}

void MenuWinUnlock::SetUI(engine::RenderTexture* texture, float percent) {
    _texture = texture;
    _isSprite = false;
    SetFill(percent);
    // The texture id is copied before the raw images are shown, so they do not appear with the
    // previous step's picture.
    RefreshTexture();
    Show(_backImg.get(), false);
    Show(_fillImg.get(), false);
    Show(_backRawImg.get(), true);
    Show(_mask.get(), true);
}

// The renderer hands a render texture its id after the first draw: the pictures follow it.
void MenuWinUnlock::RefreshTexture() {
    if (_isSprite) return;
    engine::TextureId id = _texture ? _texture->texture() : 0;
    if (_backRawImg) _backRawImg->texture = id;
    if (_rawImg) _rawImg->texture = id;
}

void MenuWinUnlock::UpdateUI(float percent, bool alreadyClaim) {
    DeactivateButtons();
    Show(bUnlockNow.get(), percent < 1.f);
    bool claim = percent >= 1.f;
    engine::tween::Kill(this);
    engine::tween::Float(
        this, [this] { return Fill(); }, percent, TIME_TO_UPDATE,
        [this](float f) {
            TickFill(Fill(), f);
            SetFill(f);
        })
        .SetDelay(FILL_DELAY)
        .OnComplete([this, percent, claim, alreadyClaim] {
            SetFill(percent);
            SetActiveButtons(claim, alreadyClaim);
            if (!claim) return;
            services::PlayEffect("Unlock", 1.f, 1.f, "", 0.03f);
            // The new part pops out of its frame.
            if (engine::Image* img = FillImage(); img && img->transform()->parent())
                engine::tween::PunchScale(img->transform()->parent(), engine::Vec3(0.3f, 0.3f, 0), 0.6f);
        });
}

// With no step ahead the parents are hidden, because SetUI switches the images themselves. The
// next button comes last, since DeactivateButtons has just hidden it and it is the one way left
// off the screen here.
void MenuWinUnlock::DeactiveUnlock() {
    ShowParent(_backImg.get(), false);
    ShowParent(_fillImg.get(), false);
    ShowParent(_percentTxt.get(), false);
    Show(bUnlockNow.get(), false);
    DeactivateButtons();
    Show(bNext.get(), true);
}

} // namespace Morvane
