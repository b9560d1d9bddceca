#pragma once
// MenuWinUnlock: the win screen with the unlock track's progress. Beside the button that
// returns home it shows the next step's picture filling from the last progress to the new
// one, with the percentage, and offers to reach the step at once (rewarded), to claim a
// reached step (free), or to claim a double-locked one (rewarded) or leave it.
#include <string>

#include "engine/render/Effects.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/flow/Menus.h"

namespace Morvane {

class FeaturesUnlock;

class MenuWinUnlock : public MenuWin {
public:
    DINO_COMPONENT(MenuWinUnlock, MenuWin)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float TIME_TO_UPDATE = 0.5f;
    // Wait before the fill starts moving, so the screen is seen first.
    static constexpr float FILL_DELAY = 0.5f;
    // Wait before the leave button joins the rewarded claim of a double-locked step.
    static constexpr float LOSE_DELAY = 1.5f;

    engine::Ref<engine::ParticleSystem> _fxUnlock;
    engine::Ref<engine::GameObject> _unlockUI;
    engine::Ref<engine::Button> bClaim;
    engine::Ref<engine::Button> bUnlock;
    engine::Ref<engine::Button> bLose;
    engine::Ref<engine::Button> bUnlockNow;
    engine::Ref<engine::Image> _backImg;
    engine::Ref<engine::Image> _fillImg;
    engine::Ref<engine::RawImage> _backRawImg;
    engine::Ref<engine::RawImage> _rawImg;
    engine::Ref<engine::Image> _mask;
    engine::Ref<engine::Text> _percentTxt;
    // The bar under the picture that fills with it.
    engine::Ref<engine::Image> _barFill;

    // Replaces the base's start step: every button of the screen is wired here.
    void Start() override;
    void Update() override;
    // After the frame's tweens, so the percentage shows this frame's fill.
    void LateUpdate() override;
    void SetNextButton(engine::Button* b) override;
    void SetUnlockButton(engine::Button* b);
    void SetUnlockFreeButton(engine::Button* b);
    void SetGetButton(engine::Button* b);

    void SetUI(const engine::AssetPath& sprite, float percent, bool doubleLock);
    void SetUI(engine::RenderTexture* texture, float percent);
    void UpdateUI(float percent, bool alreadyClaim);
    void DeactiveUnlock();

    void DeactivateButtons();
    void SetActiveButtons(bool claim, bool alreadyClaim);

    // The fill amount of the picture in use (0 to 1).
    float Fill() const;
    void SetFill(float value);
    void TickFill(float from, float to);
    bool isSprite() const { return _isSprite; }
    bool doubleLock() const { return _doubleLock; }
    static std::string PercentText(float fill);

private:
    static FeaturesUnlock* Track();
    static void GoHome();
    engine::Image* FillImage() const { return _isSprite ? _fillImg.get() : _mask.get(); }
    void RefreshTexture();

    bool _isSprite = true;
    bool _doubleLock = false;
    engine::Ref<engine::RenderTexture> _texture;
};

} // namespace Morvane
