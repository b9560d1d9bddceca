#pragma once
// The home screen's bonus offer. BonusButton shows one bonus (name, icon, activate button);
// BonusMenu lists buttons under its content and closes through an interstitial request on
// its decline button; BMReward offers up to two random inactive bonuses, each won by
// watching a rewarded advertisement, and gives way to the assembly panel when it closes.
#include <vector>

#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/bonus/Bonus.h"
#include "game/flow/Menus.h"

namespace Morvane {

class BonusButton : public MVBehaviour {
public:
    DINO_COMPONENT(BonusButton, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::Button> bActivate;
    engine::Ref<engine::Text> tName;
    engine::Ref<engine::Image> iIcon;
    // What the bonus does, in one line (optional).
    engine::Ref<engine::Text> tInfo;

    Bonus* data() const { return _data.get(); }
    void SetData(Bonus* bonus) { _data = bonus; }

    void Setup(Bonus* bonus);
    virtual void SetupUI();
    // Pressable exactly while its bonus is not active.
    virtual void UpdateUI();
    void UnlockBonus(int persistence);

private:
    engine::Ref<Bonus> _data;
};

class BonusMenu : public AMenu {
public:
    DINO_COMPONENT(BonusMenu, AMenu)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::Button> bNoThanks;

    const std::vector<engine::Ref<BonusButton>>& bonusBtn() const { return _bonusBtn; }
    engine::GameObject* content() const { return _content.get(); }

    void Display() override;
    void Hide() override;
    void Start() override;
    virtual void SetupUI();
    BonusButton* AddBonusBtn(Bonus* bonus);
    void CleanOldBonuses();
    void DeactivateAll();

protected:
    engine::Ref<engine::GameObject> _content;
    engine::AssetPath _pfBonusButton;
    std::vector<engine::Ref<BonusButton>> _bonusBtn;
};

class BMReward : public BonusMenu {
public:
    DINO_COMPONENT(BMReward, BonusMenu)
    void Describe(engine::FieldVisitor& v) override;

    // Games a bonus won here lasts (-1 would keep it for good).
    int persistence = 2;
    // Seconds the decline button takes to fade out after a reward.
    static constexpr float FADE_TIME = 0.5f;

    void Awake() override;
    void Display() override;
    void SetupUI() override;
    void Hide() override;
    void OnClickBonus();

private:
    void OfferReward(BonusButton* button);
    void OnRewarded(engine::Ref<BonusButton> button, const std::string& key);
    static void DisplayCustom();
    void RestoreNoThanks();

    float _noThanksAlpha = 1;
};

} // namespace Morvane
