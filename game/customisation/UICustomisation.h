#pragma once
// UICustomisation: the assembly screen. It steps through the heads, bodies and tails of the
// catalogue (passing over parts that are neither usable nor offered), attaches the chosen
// head and tail at the attachment points of the chosen body, shows a lock overlay and holds
// the play button while a chosen part is locked, unlocks offered parts with a rewarded
// placement, and hands the user's dinosaur the head's and tail's spells when it closes.
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/customisation/CustomPartData.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class UIMenuManager;
class ScrollLine;

class UICustomisation : public MVBehaviour {
public:
    DINO_COMPONENT(UICustomisation, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // Slots of the overview pictures and the lock overlays.
    static constexpr int SLOT_HEAD = 0;
    static constexpr int SLOT_TAIL = 1;
    static constexpr int SLOT_BODY = 2;

    // Stepping does not pass over parts that are not displayable.
    bool everythingUnlocked = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void ChangeHead(int value);
    void ChangeBody(int value);
    void ChangeTail(int value);
    void UnlockHead();
    void UnlockBody();
    void UnlockTail();
    void UnlockPartRewarded(int key);
    void UnlockPart(int key);
    // Unlocks and stores every part of the catalogue (the T key on the home screen).
    void UnlockEveryPart();
    void InstantiateHead(int key);
    void InstantiateTail(int key);
    bool IsPlayable() const;
    // The chosen head's spell, then the chosen tail's (0, 1 or 2 templates).
    std::vector<engine::AssetPath> GiveSpells() const;
    void UpdateScrollMenu();
    // A new body arrived in the stand dinosaur: find its attachment points and re-create the
    // chosen head and tail on it.
    void ChangeCustomBase(engine::GameObject* newBase);
    // Moves `index` by `value` places within 0..listCount-1, wrapping around.
    static void AddTo(int& index, int value, int listCount);

    // Read-only views for the driver and tests.
    const std::vector<int>& keysHead() const { return _keysHead; }
    const std::vector<int>& keysBody() const { return _keysBody; }
    const std::vector<int>& keysTail() const { return _keysTail; }
    int iHead() const { return _iHead; }
    int iBody() const { return _iBody; }
    int iTail() const { return _iTail; }
    engine::GameObject* currentHeadObject() const { return _currentHeadObject.get(); }
    engine::GameObject* currentTailObject() const { return _currentTailObject.get(); }
    engine::GameObject* uiUnlock(int slot) const;
    CustomPartData* ChosenPart(int slot) const;

private:
    struct Slot {
        std::vector<int>* keys;
        int* index;
        engine::Ref<engine::GameObject>* current;
        engine::Ref<engine::GameObject>* pivot;
    };
    Slot SlotOf(int slot);
    int SlotOfType(PartType t) const;
    void ChangePart(int slot, int value);
    void InstantiateInSlot(int slot, int key);
    void UnlockSlot(int slot);
    void InstantiatePrefab(CustomPartData& data, int slot);
    void ShowLock(int slot, bool locked);
    // The first slot whose chosen part is locked (or missing), -1 when all can play.
    int FirstLockedSlot() const;
    // The text key telling why Play is off (empty when it is on): the part of the lock banner.
    const char* PlayBlockedReason() const;
    void FillRow(int row, const std::vector<int>& keys);
    // Puts the first dinosaur together on the stand, once.
    void AssembleFirstDinosaur();
    void RestoreChoices();
    // Stores an unlocked part as the slot's choice, for the next run.
    void RememberChoice(int slot, const CustomPartData& part);

    engine::Ref<UIMenuManager> _menuManager;
    std::vector<engine::Ref<engine::Image>> _overview;
    std::vector<engine::Ref<engine::GameObject>> _uiUnlocks;
    std::vector<engine::Ref<ScrollLine>> _scrollLine;
    std::vector<engine::Ref<engine::GameObject>> _detects;
    engine::AssetPath _scrollImgPrefab;
    engine::AssetPath _empty;
    engine::Ref<engine::GameObject> _menuControl;
    engine::Ref<engine::GameObject> _menuScroll;
    std::vector<int> _keysHead, _keysBody, _keysTail;
    int _iHead = 0, _iBody = 0, _iTail = 0;
    engine::Ref<engine::GameObject> _currentHeadObject, _currentTailObject, _currentBodyObject;
    engine::Ref<engine::GameObject> _dino;
    engine::Ref<engine::GameObject> _headPivot, _tailPivot, _bodyPivot;
    bool _assembled = false;
    int _bannerSlot = -1; // the slot whose lock banner is up, -1 for none
};

} // namespace Morvane
