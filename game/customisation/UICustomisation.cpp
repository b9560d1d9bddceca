#include "game/customisation/UICustomisation.h"

#include <algorithm>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/combat/Player.h"
#include "game/customisation/CustomLinks.h"
#include "game/customisation/IconPart.h"
#include "game/customisation/Pivot.h"
#include "game/customisation/ScrollLine.h"
#include "game/customisation/UIMenuManager.h"
#include "game/flow/DataManager.h"
#include "game/services/GameServices.h"
#include "game/spells/Spell.h"

namespace Morvane {

namespace {

// Null both without a catalogue and for a key that GetData does not find, so callers need a single
// check.
CustomPartData* FindPart(int key) {
    CustomPartDatas* datas = CustomPartDatas::Get();
    return datas ? datas->GetData(key) : nullptr;
}

// The spell a head or tail model grants, or empty.
engine::AssetPath SpellOf(engine::GameObject* part) {
    if (!part) return {};
    BodyPartSpell* s = part->GetComponentInChildren<BodyPartSpell>(true);
    return s ? s->currentSpell : engine::AssetPath{};
}

} // namespace

void UICustomisation::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("everythingUnlocked", everythingUnlocked);
    v.Field("_menuManager", _menuManager);
    v.Field("_overview", _overview);
    v.Field("_uiUnlocks", _uiUnlocks);
    v.Field("_scrollLine", _scrollLine);
    v.Field("_detects", _detects);
    v.Field("_scrollImgPrefab", _scrollImgPrefab);
    v.Field("_empty", _empty);
    v.Field("_menuControl", _menuControl);
    v.Field("_menuScroll", _menuScroll);
    v.Field("_keysHead", _keysHead);
    v.Field("_keysBody", _keysBody);
    v.Field("_keysTail", _keysTail);
    v.Field("_iHead", _iHead);
    v.Field("_iBody", _iBody);
    v.Field("_iTail", _iTail);
    v.Field("_currentHeadObject", _currentHeadObject);
    v.Field("_currentTailObject", _currentTailObject);
    v.Field("_currentBodyObject", _currentBodyObject);
    v.Field("_dino", _dino);
    v.Field("_headPivot", _headPivot);
    v.Field("_tailPivot", _tailPivot);
    v.Field("_bodyPivot", _bodyPivot);
}

void UICustomisation::Awake() {
    MVBehaviour::Awake();
    // The panel is a template of its own, nested in the home screen: the home menu lives
    // elsewhere in the scene, so it is looked up when the scene did not name it.
    if (!_menuManager) _menuManager = gameObject()->world()->FindObjectOfType<UIMenuManager>(true);
    // Subscribed before the catalogue check below, so new bodies still have their attachment
    // points recorded when there is no catalogue.
    if (_menuManager)
        _menuManager->delegateDinosaurChange.AddListener(
            this, [this](engine::GameObject* b) { ChangeCustomBase(b); });
    // The lists are also described fields and may arrive filled, so they are emptied first. They
    // are then rebuilt in catalogue order, which is the order stepping follows.
    _keysHead.clear();
    _keysBody.clear();
    _keysTail.clear();
    CustomPartDatas* datas = CustomPartDatas::Get();
    if (!datas) {
        engine::Debug::LogError("UICustomisation: no part catalogue in the scene");
        return;
    }
    for (const CustomPartData& d : datas->GetAllDatas()) {
        switch (d.Part()) {
        case PartType::Head:
            _keysHead.push_back(d.Key());
            break;
        case PartType::Body:
            _keysBody.push_back(d.Key());
            break;
        case PartType::Tail:
            _keysTail.push_back(d.Key());
            break;
        }
    }
}

void UICustomisation::Start() {
    MVBehaviour::Start();
    if (_menuControl) _menuControl->SetActive(true);
    if (_menuScroll) _menuScroll->SetActive(false);
    AssembleFirstDinosaur();
    // The first enable may come before the catalogue has restored the packs and the stored
    // unlocks (the home screen opens in the same first frame): the rows are built again now.
    UpdateScrollMenu();
}

void UICustomisation::OnEnable() {
    MVBehaviour::OnEnable();
    UpdateScrollMenu();
}

void UICustomisation::OnDisable() {
    MVBehaviour::OnDisable();
    // Closing the application disables every screen: no game starts then.
    if (isQuitting || gameObject()->world()->quitting()) return;
    // Hidden before its first frame (a bonus offer covers the home screen at start-up): the
    // stand gets its dinosaur all the same; no game starts, so no spells are handed over.
    if (!started()) {
        AssembleFirstDinosaur();
        return;
    }
    Player* player = PLAYER.get();
    if (!player) return;
    // Both calls below get the same list, so they agree on the order of head spell and tail spell.
    std::vector<engine::AssetPath> spells = GiveSpells();
    custom::SetSpellSprites(spells);
    player->SetSpells(spells);
}

void UICustomisation::AssembleFirstDinosaur() {
    if (_assembled) return;
    _assembled = true;
    RestoreChoices();
    ChangePart(SLOT_BODY, 0);
}

namespace {
const char* ChosenKey(int slot) {
    return slot == UICustomisation::SLOT_HEAD   ? DataManager::CHOSENHEAD
           : slot == UICustomisation::SLOT_TAIL ? DataManager::CHOSENTAIL
                                                : DataManager::CHOSENBODY;
}
const char* SlotName(int slot) {
    return slot == UICustomisation::SLOT_HEAD ? "head" : slot == UICustomisation::SLOT_TAIL ? "tail" : "body";
}
} // namespace

// The parts chosen in the last run come back while they are still unlocked; any other stored
// choice leaves the slot on its first part.
void UICustomisation::RestoreChoices() {
    DataManager* store = DATAMANAGER.get();
    if (!store) return;
    // The home screen may assemble its dinosaur before the catalogue's first frame: what the
    // store unlocked is applied first, so a stored choice is judged on it.
    if (CustomPartDatas* parts = CustomPartDatas::Get()) parts->RestoreUnlocks();
    for (int slot : {SLOT_HEAD, SLOT_BODY, SLOT_TAIL}) {
        const int key = store->GetChosenPart(ChosenKey(slot));
        if (key < 0) continue;
        Slot s = SlotOf(slot);
        auto it = std::find(s.keys->begin(), s.keys->end(), key);
        CustomPartData* part = it == s.keys->end() ? nullptr : FindPart(key);
        const char* problem = !part                 ? "is not one in the catalogue"
                              : !part->IsUnlocked() ? "is no longer unlocked"
                                                    : nullptr;
        if (!problem) {
            *s.index = int(it - s.keys->begin());
            continue;
        }
        engine::Debug::LogWarning(std::string("UICustomisation: the stored ") + SlotName(slot) + " " +
                                  std::to_string(key) + " " + problem + "; the first " + SlotName(slot) +
                                  " is chosen");
    }
}

void UICustomisation::RememberChoice(int slot, const CustomPartData& part) {
    DataManager* store = DATAMANAGER.get();
    if (!store || !part.IsUnlocked()) return; // a locked part is only being looked at
    if (store->GetChosenPart(ChosenKey(slot)) != part.Key())
        store->SetChosenPart(ChosenKey(slot), part.Key());
}

void UICustomisation::Update() {
    MVBehaviour::Update();
    if (engine::Input::GetKey(engine::KeyCode::T)) everythingUnlocked = true;
    if (engine::Input::GetKeyDown(engine::KeyCode::T)) UnlockEveryPart();
}

// The developer shortcut: every part of the catalogue unlocked and stored, as a reward
// would; the parts on show lose their overlays and Play is offered.
void UICustomisation::UnlockEveryPart() {
    CustomPartDatas* parts = CustomPartDatas::Get();
    if (!parts) return;
    DataManager* store = DATAMANAGER.get();
    for (CustomPartData& part : parts->GetAllDatas()) {
        if (part.IsUnlocked()) continue;
        part.SetIsUnlocked(true);
        if (store) store->AddUnlock(part.Key());
    }
    engine::Debug::Log("Every part unlocked (T)");
    for (int slot : {SLOT_HEAD, SLOT_BODY, SLOT_TAIL})
        if (CustomPartData* part = ChosenPart(slot)) ShowLock(slot, !part->IsUnlocked());
    custom::EnablePlay(IsPlayable(), PlayBlockedReason());
}

void UICustomisation::AddTo(int& index, int value, int listCount) {
    // An empty list leaves the index alone, and the remainder below never divides by zero.
    if (listCount <= 0) return;
    // In C++ the remainder keeps the sign of the left operand: index 0 with value -1 in a list of
    // 5 gives -1, and adding 5 wraps it to 4. A forward step from 4 gives 5 % 5, which is 0.
    index = (index + value) % listCount;
    if (index < 0) index += listCount;
}

// Hands out pointers to this object's own members, so writing through the slot changes the
// screen's state. Any number other than head or tail is treated as the body.
UICustomisation::Slot UICustomisation::SlotOf(int slot) {
    switch (slot) {
    case SLOT_HEAD:
        return {&_keysHead, &_iHead, &_currentHeadObject, &_headPivot};
    case SLOT_TAIL:
        return {&_keysTail, &_iTail, &_currentTailObject, &_tailPivot};
    default:
        return {&_keysBody, &_iBody, &_currentBodyObject, &_bodyPivot};
    }
}

int UICustomisation::SlotOfType(PartType t) const {
    switch (t) {
    case PartType::Head:
        return SLOT_HEAD;
    case PartType::Tail:
        return SLOT_TAIL;
    default:
        return SLOT_BODY;
    }
}

// Chooses the list and index itself because SlotOf gives mutable access and cannot be called from
// a const method. An index outside the list yields null, the same as a key without a part.
CustomPartData* UICustomisation::ChosenPart(int slot) const {
    const std::vector<int>& keys = slot == SLOT_HEAD ? _keysHead : slot == SLOT_TAIL ? _keysTail : _keysBody;
    const int index = slot == SLOT_HEAD ? _iHead : slot == SLOT_TAIL ? _iTail : _iBody;
    return index >= 0 && index < int(keys.size()) ? FindPart(keys[size_t(index)]) : nullptr;
}

// Null for a slot beyond the list, so a scene may supply fewer overlays than there are slots.
engine::GameObject* UICustomisation::uiUnlock(int slot) const {
    return slot >= 0 && slot < int(_uiUnlocks.size()) ? _uiUnlocks[size_t(slot)].get() : nullptr;
}

void UICustomisation::ChangeHead(int value) {
    ChangePart(SLOT_HEAD, value);
}
void UICustomisation::ChangeBody(int value) {
    ChangePart(SLOT_BODY, value);
}
void UICustomisation::ChangeTail(int value) {
    ChangePart(SLOT_TAIL, value);
}

void UICustomisation::ChangePart(int slot, int value) {
    Slot s = SlotOf(slot);
    const int n = int(s.keys->size());
    if (n == 0) return;
    AddTo(*s.index, value, n);
    CustomPartData* part = FindPart((*s.keys)[size_t(*s.index)]);
    if (value != 0 && !everythingUnlocked) {
        // Bounded: with nothing displayable in the slot the search gives up where it began
        // instead of going round for ever.
        const int start = *s.index;
        for (int tries = 0; (!part || !part->IsDisplayable()) && tries < n; ++tries) {
            engine::Debug::Log("Not displayable : " + std::to_string((*s.keys)[size_t(*s.index)]));
            AddTo(*s.index, value, n);
            part = FindPart((*s.keys)[size_t(*s.index)]);
        }
        if (!part || !part->IsDisplayable()) {
            *s.index = start;
            part = FindPart((*s.keys)[size_t(start)]);
        }
    }
    if (!part) return;
    ShowLock(slot, !part->IsUnlocked());
    custom::EnablePlay(IsPlayable(), PlayBlockedReason());
    RememberChoice(slot, *part);
    InstantiatePrefab(*part, slot);
}

// The lock banners share one place on the screen: the part just chosen shows its own when it
// is locked, else another locked part on show keeps its banner up.
void UICustomisation::ShowLock(int slot, bool locked) {
    for (int s : {SLOT_HEAD, SLOT_BODY, SLOT_TAIL})
        if (engine::GameObject* overlay = uiUnlock(s)) overlay->SetActive(false);
    _bannerSlot = locked ? slot : FirstLockedSlot();
    if (engine::GameObject* overlay = uiUnlock(_bannerSlot)) overlay->SetActive(true);
}

int UICustomisation::FirstLockedSlot() const {
    for (int slot : {SLOT_HEAD, SLOT_BODY, SLOT_TAIL}) {
        CustomPartData* p = ChosenPart(slot);
        if (!p || !p->IsUnlocked()) return slot;
    }
    return -1;
}

// Play names the part whose banner is up, so the two never disagree; the first locked part
// when that one is playable by now.
const char* UICustomisation::PlayBlockedReason() const {
    const CustomPartData* banner = _bannerSlot >= 0 ? ChosenPart(_bannerSlot) : nullptr;
    switch (banner && !banner->IsUnlocked() ? _bannerSlot : FirstLockedSlot()) {
    case SLOT_HEAD:
        return "HEAD_LOCKED";
    case SLOT_BODY:
        return "BODY_LOCKED";
    case SLOT_TAIL:
        return "TAIL_LOCKED";
    default:
        return "";
    }
}

void UICustomisation::InstantiatePrefab(CustomPartData& data, int slot) {
    Slot s = SlotOf(slot);
    // The old model goes before the checks below, so a slot whose attachment point is missing does
    // not keep showing the previous part.
    if (*s.current) engine::Destroy(s.current->get());
    // No body model is created here. The menu receives the part, and head and tail follow when the
    // new body reaches ChangeCustomBase.
    if (slot == SLOT_BODY) {
        if (_menuManager) _menuManager->ChangeBody(data);
        return;
    }
    // A short list or an unset entry only means that the slot has no picture.
    if (slot < int(_overview.size()) && _overview[size_t(slot)])
        _overview[size_t(slot)]->sprite = data.Sprite();
    engine::GameObject* pivot = s.pivot->get();
    if (!pivot) {
        engine::Debug::LogWarning("UICustomisation: the body has no attachment point for part " +
                                  std::to_string(data.Key()));
        return;
    }
    engine::GameObject* model = engine::InstantiateTemplate(data.Prefab().path, pivot->transform());
    *s.current = model;
    Pivot* marker = pivot->GetComponent<Pivot>();
    engine::Debug::Log(std::string("Pivot : ") + (marker ? Pivot::PivotName(marker->currentPivot) : "none"));
    // The body's own piece at this point is the first child of the point's parent.
    auto firstSibling = [](engine::GameObject* point) -> engine::Transform* {
        engine::Transform* parent = point ? point->transform()->parent() : nullptr;
        return parent && parent->childCount() > 0 ? parent->GetChild(0) : nullptr;
    };
    if (marker && marker->currentPivot == Pivot::TypePivot::BODY) {
        if (engine::Transform* piece = firstSibling(_tailPivot.get())) piece->SetLocalScale(engine::Vec3(1));
    } else if (engine::Transform* piece = firstSibling(pivot)) {
        // Scaled to zero rather than destroyed, so the piece stays the first child and later
        // lookups still find it.
        piece->SetLocalScale(engine::Vec3(0));
    }
}

void UICustomisation::ChangeCustomBase(engine::GameObject* newBase) {
    if (!newBase) return;
    engine::Transform* parent = newBase->transform()->parent();
    // The object two levels above the new body, or null when either level is missing.
    _dino = parent && parent->parent() ? parent->parent()->gameObject() : nullptr;
    // If a body has two points of the same kind, the one visited last is used.
    for (Pivot* p : newBase->GetComponentsInChildren<Pivot>()) {
        switch (p->currentPivot) {
        case Pivot::TypePivot::HEAD:
            _headPivot = p->gameObject();
            break;
        case Pivot::TypePivot::BODY:
            _bodyPivot = p->gameObject();
            break;
        case Pivot::TypePivot::TAIL:
            _tailPivot = p->gameObject();
            break;
        case Pivot::TypePivot::NONE:
            break;
        }
    }
    // Must follow the loop, because the models are attached to the points it has just recorded.
    // The step of 0 keeps the chosen head and tail.
    ChangePart(SLOT_HEAD, 0);
    ChangePart(SLOT_TAIL, 0);
}

bool UICustomisation::IsPlayable() const {
    return FirstLockedSlot() < 0;
}

void UICustomisation::UnlockHead() {
    UnlockSlot(SLOT_HEAD);
}
void UICustomisation::UnlockBody() {
    UnlockSlot(SLOT_BODY);
}
void UICustomisation::UnlockTail() {
    UnlockSlot(SLOT_TAIL);
}

void UICustomisation::UnlockSlot(int slot) {
    if (CustomPartData* p = ChosenPart(slot)) UnlockPartRewarded(p->Key());
}

void UICustomisation::UnlockPartRewarded(int key) {
    // The answer may arrive after the screen is gone, so the reference is tested again in the
    // callback. The key is captured at the request, so stepping to another part in the meantime
    // does not change which one is unlocked.
    engine::Ref<UICustomisation> self = this;
    services::ShowRewarded([self, key](bool rewarded) {
        if (rewarded && self) self->UnlockPart(key);
    });
}

void UICustomisation::UnlockPart(int key) {
    CustomPartData* part = FindPart(key);
    if (!part) return;
    // The catalogue entry is changed first, because the ChangePart call below reads it to refresh
    // the overlay and the play button. That call shows the part currently chosen in the slot,
    // which need not be the one just unlocked.
    part->SetIsUnlocked(true);
    if (DataManager* store = DATAMANAGER.get()) store->AddUnlock(key);
    ChangePart(SlotOfType(part->Part()), 0);
}

void UICustomisation::InstantiateHead(int key) {
    InstantiateInSlot(SLOT_HEAD, key);
}
void UICustomisation::InstantiateTail(int key) {
    InstantiateInSlot(SLOT_TAIL, key);
}

void UICustomisation::InstantiateInSlot(int slot, int key) {
    CustomPartData* part = FindPart(key);
    if (!part) return;
    InstantiatePrefab(*part, slot);
    Slot s = SlotOf(slot);
    auto it = std::find(s.keys->begin(), s.keys->end(), key);
    if (it != s.keys->end()) *s.index = int(it - s.keys->begin());
    custom::EnablePlay(IsPlayable(), PlayBlockedReason());
    RememberChoice(slot, *part);
}

// Reads the models attached at this moment, not the catalogue. A slot without a spell adds no
// placeholder, so with only a tail spell that one comes first in the list.
std::vector<engine::AssetPath> UICustomisation::GiveSpells() const {
    std::vector<engine::AssetPath> spells;
    engine::AssetPath head = SpellOf(_currentHeadObject.get());
    if (!head.empty())
        spells.push_back(head);
    else
        engine::Debug::Log("Prob : pas de spell tete");
    engine::AssetPath tail = SpellOf(_currentTailObject.get());
    if (!tail.empty())
        spells.push_back(tail);
    else
        engine::Debug::Log("Prob : pas de spell queue");
    return spells;
}

void UICustomisation::UpdateScrollMenu() {
    // Rows exist for heads and tails only; bodies are changed by stepping.
    FillRow(0, _keysHead);
    FillRow(1, _keysTail);
}

void UICustomisation::FillRow(int row, const std::vector<int>& keys) {
    if (row >= int(_scrollLine.size()) || !_scrollLine[size_t(row)]) return;
    ScrollLine* line = _scrollLine[size_t(row)].get();
    line->Clear();
    // One filler entry at each end lets the first and last part rest in the middle of the three in
    // view. Five displayable parts make 7 entries, hence a ratio of 1 / 4 and five step positions,
    // one for each part.
    line->AddPrefab(_empty);
    for (int key : keys) {
        CustomPartData* part = FindPart(key);
        // The same test that stepping uses, except that everythingUnlocked has no effect on the
        // rows.
        if (!part || !part->IsDisplayable()) continue;
        engine::GameObject* icon = line->AddPrefab(_scrollImgPrefab);
        if (IconPart* ip = icon ? icon->GetComponent<IconPart>() : nullptr)
            ip->SetIcon(part->Sprite(), key, !part->IsUnlocked());
    }
    line->AddPrefab(_empty);
}

} // namespace Morvane
