#pragma once
// The screens of the game states. AMenu is the base the state machine shows and hides;
// MenuHome (assembly and bonuses), MenuGame (kill counter, spell buttons, back),
// MenuLose (retry) and MenuWin (next) each lead back home through an interstitial request.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class ButtonCooldown;

class AMenu : public MVBehaviour {
public:
    DINO_ABSTRACT_COMPONENT(AMenu, MVBehaviour)
    virtual void Display();
    virtual void Hide();

protected:
    // The return-home action of the back, retry and next buttons.
    static void ReturnHome();
};

class MenuHome : public AMenu {
public:
    DINO_COMPONENT(MenuHome, AMenu)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::Button> bPlay;
    engine::Ref<engine::Button> bSetting;
    engine::Ref<engine::GameObject> customMenu;
    // The bonus offer (a BonusMenu) shown on entering the home state.
    engine::Ref<AMenu> bonusMenu;
    // The notice shown while the device has no network access.
    engine::Ref<engine::GameObject> noConnection;
    // "LEVEL 3" under the title.
    engine::Ref<engine::Text> levelLabel;

    void DisplayCustom(bool value);
    // Off, Play shows reasonKey's text (why it is off) in place of its own.
    void EnablePlay(bool value, const std::string& reasonKey = {});
    // Shows the no-connection notice while offline, hides it otherwise.
    void CheckConnection();

    void Display() override;
    void Start() override;
    void LateUpdate() override;
    void ShowLevel();
};

class MenuGame : public AMenu {
public:
    DINO_COMPONENT(MenuGame, AMenu)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::Button> bBack;
    engine::Ref<ButtonCooldown> bSpell1;
    engine::Ref<ButtonCooldown> bSpell2;
    engine::Ref<engine::Image> spellIcon1;
    engine::Ref<engine::Image> spellIcon2;
    engine::Ref<engine::Button> bExplosion;
    // The back button opens the pause panel; game time stands still while it is up.
    engine::Ref<engine::GameObject> pausePanel;
    engine::Ref<engine::Button> bResume;
    engine::Ref<engine::Button> bQuit;
    // The leaves over the top corners, shown while the level asks for them.
    engine::Ref<engine::GameObject> canopy;

    void Pause();
    void Resume();
    bool paused() const { return _paused; }

    void UpdateUIKills(int killNumber, int maxEnemy);
    void SetSprites(const std::vector<engine::GameObject*>& spells);
    void SetCooldown(float c1, float c2);
    engine::Text* textKills() const { return _textKills.get(); }
    // The kill counter's own object (the text sits inside it), or null.
    engine::Transform* killCounter() const { return _killCounter.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::Ref<engine::Text> _textKills;
    engine::Ref<engine::Transform> _killCounter;
    bool _paused = false;
    float _timeScaleBeforePause = 1;
};

class MenuLose : public AMenu {
public:
    DINO_COMPONENT(MenuLose, AMenu)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::Button> bRetry;

    void Start() override;
};

class MenuWin : public AMenu {
public:
    DINO_COMPONENT(MenuWin, AMenu)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::Button> bNext;

    // The win screen with unlocks replaces both.
    void Start() override;
    virtual void SetNextButton(engine::Button* b);
};

} // namespace Morvane
