#include "game/customisation/FeaturesUnlock.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/customisation/CustomPartData.h"
#include "game/customisation/MenuWinUnlock.h"
#include "game/flow/DataManager.h"

namespace Morvane {

void FeaturesUnlock::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_unlockAll", _unlockAll);
    v.Field("_unlockAllPrevious", _unlockAllPrevious);
    v.Field("_autoUnlock", _autoUnlock);
    v.Field("_stepsData", _stepsData);
    v.Field("_lockedFeatures", _lockedFeatures);
    v.Field("_curLevel", _curLevel);
    v.Field("_previousStepLevel", _previousStepLevel);
    v.Field("_nextStepLevel", _nextStepLevel);
    v.Field("_isActive", _isActive);
}

void FeaturesUnlock::Awake() {
    MVBehaviour::Awake();
    if (Game* g = game()) g->onStateChange.AddListener(this, [this](Game::States s) { OnStateChange(s); });
    // The steps must be loaded before BuildFeatures, which indexes them, and LockAll walks that
    // index. Locking everything first gives a known state, from which level 0 is opened here and
    // the reached steps in Start.
    LoadSteps();
    BuildFeatures();
    LockAll(true);
    UnlockFeature(0, true);
}

void FeaturesUnlock::Start() {
    MVBehaviour::Start();
    DataManager* store = Store();
    // This must come before the calls below, since they all read _curLevel through GetUnlockLevel.
    // It replaces the value read from data.
    _curLevel = store ? store->GetLevel() : DataManager::DEFAULT_LEVEL;
    // In the first mode reached steps are unlocked outright, which also stores their keys. In the
    // other mode only level 0 is unlocked, and reached steps are merely offered on the menu.
    if (_unlockAllPrevious) {
        UnlockPreviousFrom(GetUnlockLevel());
    } else {
        UnlockFeature(0, true);
        DisplayPreviousOnMenu();
    }
    SetNextStep();
}

void FeaturesUnlock::LoadSteps() {
    if (_stepsData.empty()) return;
    // The local struct gives the asset a single described field to read into, so a failed read
    // leaves the track's own list untouched.
    struct File {
        std::vector<UnlockData> _lockedFeatures;
        void Describe(engine::FieldVisitor& v) { v.Field("_lockedFeatures", _lockedFeatures); }
    } file;
    if (engine::Resources::LoadData(_stepsData.path, file))
        _lockedFeatures = std::move(file._lockedFeatures);
    else
        engine::Debug::LogError("FeaturesUnlock '" + gameObject()->Path() + "': steps '" + _stepsData.path +
                                "' could not be read; the track keeps its own steps");
}

// The index holds plain pointers to features owned by the slots in _lockedFeatures. Replacing or
// resizing that vector means this must run again. Pictures are sized by the whole array,
// duplicates included, because GetTexture uses array positions.
void FeaturesUnlock::BuildFeatures() {
    _features.clear();
    _pictures.assign(_lockedFeatures.size(), {});
    for (UnlockData& step : _lockedFeatures) {
        if (FindStep(step.level)) {
            engine::Debug::LogError("FeaturesUnlock '" + gameObject()->Path() + "': two steps of level " +
                                    std::to_string(step.level) + "; only the first one is used");
            continue;
        }
        std::vector<LockedFeature*> features;
        // An entry of an unknown kind stays as a gap: it never counts as held.
        for (LockedFeatureSlot& f : step.features)
            features.push_back(f.get());
        _features.emplace_back(step.level, std::move(features));
    }
}

const FeaturesUnlock::Step* FeaturesUnlock::FindStep(int level) const {
    for (const Step& s : _features)
        if (s.first == level) return &s;
    return nullptr;
}

const UnlockData* FeaturesUnlock::FirstData(int level) const {
    for (const UnlockData& d : _lockedFeatures)
        if (d.level == level) return &d;
    return nullptr;
}

// The result is null when the game's win menu is of another class, so callers test it and the
// track then runs without a display.
MenuWinUnlock* FeaturesUnlock::WinScreen() const {
    Game* g = game();
    return g ? dynamic_cast<MenuWinUnlock*>(g->menuWin.get()) : nullptr;
}

DataManager* FeaturesUnlock::Store() const {
    return dataManager();
}

void FeaturesUnlock::AddOffset(int value) {
    if (DataManager* store = Store()) store->AddLvlUnlock(value);
}

// Levels and progress

int FeaturesUnlock::GetUnlockLevel() const {
    // With a level of 7 and a stored offset of 3 the unlock level is 10. Skipped steps and
    // rewarded jumps change only the offset, never _curLevel.
    DataManager* store = Store();
    return _curLevel + (store ? store->GetLevelUnlock() : DataManager::DEFAULT_UNLOCKLEVEL);
}

// With steps at 5 and 10 and an unlock level of 7, this is (7 - 5) / (10 - 5) = 0.4. Reaching 10
// gives exactly 1, as long as the cached pair has not been moved on.
float FeaturesUnlock::GetPercent() const {
    float span = float(_nextStepLevel - _previousStepLevel);
    if (span <= 0) return 1.f; // no step ahead: nothing left to fill
    return float(GetUnlockLevel() - _previousStepLevel) / span;
}

int FeaturesUnlock::PreviousUnlockedLevel() const {
    return PreviousStepFrom(GetUnlockLevel());
}

int FeaturesUnlock::NextUnlockedLevel() const {
    return NextStepFrom(GetUnlockLevel());
}

int FeaturesUnlock::PreviousStepFrom(int unlockLevel) const {
    int previous = 1;
    for (const Step& s : _features)
        if (s.first <= unlockLevel && s.first > previous) previous = s.first;
    return previous;
}

int FeaturesUnlock::NextStepFrom(int unlockLevel) const {
    int next = -1;
    for (const Step& s : _features)
        if (s.first > unlockLevel && (next == -1 || s.first < next)) next = s.first;
    return next;
}

namespace {

// A part counts as held when it is unlocked or when its whole kind has been granted.
bool IsHeld(const LockedFeature* f, const DataManager* store) {
    // A gap, a feature that is not a part and a key missing from the catalogue all end up with
    // null data and count as not held. One such entry is enough to keep its step from being passed
    // over.
    auto* part = dynamic_cast<const LockedPart*>(f);
    CustomPartDatas* datas = CustomPartDatas::Get();
    CustomPartData* data = part && datas ? datas->GetData(part->Key()) : nullptr;
    if (!data) return false;
    if (data->IsUnlocked()) return true;
    if (!store) return false;
    switch (data->Part()) {
    case PartType::Head:
        return store->AllHeadsUnlocked();
    case PartType::Body:
        return store->AllBodiesUnlocked();
    case PartType::Tail:
        return store->AllTailsUnlocked();
    }
    return false;
}

} // namespace

bool FeaturesUnlock::StepHeld(int level) const {
    const Step* step = FindStep(level);
    if (!step) return true;
    for (const LockedFeature* f : step->second)
        if (!IsHeld(f, Store())) return false;
    return true;
}

bool FeaturesUnlock::IsNextAlreadyUnlocked() {
    if (!StepHeld(_nextStepLevel)) return false;
    if (FindStep(_nextStepLevel)) engine::Debug::Log("Skip level " + std::to_string(_nextStepLevel));
    return true;
}

// What the next win does, told without doing it: the win moves on toward the step ahead, or,
// standing on it already, finds the next one as SetNextStep does (passing over held steps).
int FeaturesUnlock::StepShownAfterWin() const {
    if (!_isActive || !HasNextStep()) return -1;
    int level = GetUnlockLevel();
    if (level != _nextStepLevel) return _nextStepLevel;
    for (size_t pass = 0; pass <= _features.size(); ++pass) {
        const int previous = PreviousStepFrom(level), next = NextStepFrom(level);
        if (next == -1 || !StepHeld(next)) return next;
        int width = next - previous;
        if (width <= 0) width = next - level;
        level += width;
    }
    return -1;
}

void FeaturesUnlock::SetNextStep() {
    // Each pass moves past one held step, so there are never more passes than steps.
    for (size_t pass = 0; pass <= _features.size(); ++pass) {
        // Both ends are recomputed on each pass, because AddOffset below may have moved the unlock
        // level past a step.
        _previousStepLevel = PreviousUnlockedLevel();
        _nextStepLevel = NextUnlockedLevel();
        MenuWinUnlock* screen = WinScreen();
        if (!HasNextStep()) {
            if (screen) screen->DeactiveUnlock();
            return;
        }
        if (!IsNextAlreadyUnlocked()) {
            if (!screen) return;
            // An empty sprite path is the signal to use the live render texture instead.
            engine::AssetPath sprite = GetSprite(_nextStepLevel);
            if (!sprite.empty())
                screen->SetUI(sprite, GetPercent(), GetDoubleLock(_nextStepLevel));
            else
                screen->SetUI(GetTexture(_nextStepLevel), GetPercent());
            return;
        }
        // Passing over a held step keeps the user's distance into the following one. Below
        // the first step (a stored level of 0 or less) that width would not move the track at
        // all and the pass would never end: move onto the held step instead.
        int width = _nextStepLevel - _previousStepLevel;
        // With level 0 and a first step at 1, both ends are 1 and the width is 0, so the offset
        // grows by 1 - 0 = 1.
        if (width <= 0) width = _nextStepLevel - GetUnlockLevel();
        engine::Debug::Log(std::to_string(width));
        // For example, at level 7 between 5 and a held step at 10, the width is 5 and the level
        // becomes 12, still 2 past the step behind it.
        AddOffset(width);
    }
}

void FeaturesUnlock::Increase() {
    if (!_isActive || !HasNextStep()) return;
    // A reached step stays as the next one until the following win, so that the screen can show it
    // full. With steps 5 and 10, the win that reaches 5 shows 100%; the one after it first moves
    // the pair to 5 and 10, then shows 1/5.
    if (GetUnlockLevel() == _nextStepLevel) SetNextStep();
    _curLevel += 1;
    int key = GetUnlockLevel();
    // Without automatic unlocking the step is only offered on the menu, and UnlockCurrent grants
    // it when the user claims it. Nothing happens unless a step sits exactly at this level.
    if (_autoUnlock)
        UnlockFeature(key, true);
    else
        DisplayFeature(key, true);
}

void FeaturesUnlock::OnStateChange(Game::States state) {
    if (state != Game::States::Win) return;
    Increase();
    // Increase may just have run out of steps. GetPercent would then return 1 and the screen would
    // offer a claim with no step behind it.
    if (!HasNextStep()) return;
    if (MenuWinUnlock* screen = WinScreen()) screen->UpdateUI(GetPercent(), false);
}

// At level 7 with the next step at 10, the offset grows by 3 and the step at 10 is unlocked. The
// cached pair is left alone, so the percentage sent is 1, marked as already claimed.
void FeaturesUnlock::UnlockNow() {
    if (!HasNextStep()) return;
    AddOffset(_nextStepLevel - GetUnlockLevel());
    UnlockFeature(GetUnlockLevel(), true);
    if (MenuWinUnlock* screen = WinScreen()) screen->UpdateUI(GetPercent(), true);
}

void FeaturesUnlock::UnlockCurrent() {
    UnlockFeature(GetUnlockLevel(), true);
}

// Features by step

void FeaturesUnlock::UnlockFeature(int key, bool value) {
    const Step* step = FindStep(key);
    if (!step) return;
    for (LockedFeature* f : step->second)
        if (f) value ? f->Unlock() : f->Lock();
}

void FeaturesUnlock::DisplayFeature(int key, bool value) {
    const Step* step = FindStep(key);
    if (!step) return;
    for (LockedFeature* f : step->second)
        if (f) value ? f->Display() : f->Hide();
}

// The flag is inverted on the way down: true locks every indexed step, while false unlocks them
// all and so stores their keys.
void FeaturesUnlock::LockAll(bool b) {
    for (const Step& s : _features)
        UnlockFeature(s.first, !b);
}

void FeaturesUnlock::UnlockPreviousFrom(int level) {
    for (const Step& s : _features)
        if (_unlockAll || s.first <= level) UnlockFeature(s.first, true);
}

void FeaturesUnlock::DisplayPreviousOnMenu() {
    int unlockLevel = GetUnlockLevel();
    for (const Step& s : _features)
        if (_unlockAll || s.first <= unlockLevel) DisplayFeature(s.first, true);
}

// Pictures

engine::AssetPath FeaturesUnlock::GetSprite(int lvl) const {
    // The step's own sprite wins over that of its first feature. The lookup takes the first entry
    // of the level, the same one BuildFeatures keeps.
    const UnlockData* d = FirstData(lvl);
    if (!d) return {};
    if (!d->sprite.empty()) return d->sprite;
    if (d->features.empty() || !d->features.front()) return {};
    return d->features.front()->GetSprite();
}

engine::RenderTexture* FeaturesUnlock::GetTexture(int lvl) {
    for (size_t i = 0; i < _lockedFeatures.size(); ++i) {
        const UnlockData& d = _lockedFeatures[i];
        if (d.level != lvl || d.texture.empty()) continue;
        if (i >= _pictures.size()) _pictures.resize(_lockedFeatures.size());
        // The rig is created once under this object and reused. After a failure the entry stays
        // null, so the next call tries again and logs again.
        if (!_pictures[i]) {
            engine::GameObject* rig = engine::InstantiateTemplate(d.texture.path, transform());
            _pictures[i] = rig ? rig->GetComponentInChildren<engine::RenderTexture>(true) : nullptr;
            if (!_pictures[i])
                engine::Debug::LogError("FeaturesUnlock '" + gameObject()->Path() + "': picture '" +
                                        d.texture.path + "' of step " + std::to_string(lvl) +
                                        " has no RenderTexture");
        }
        return _pictures[i].get();
    }
    return nullptr;
}

bool FeaturesUnlock::GetDoubleLock(int lvl) const {
    const UnlockData* d = FirstData(lvl);
    return d && d->doubleLock;
}

} // namespace Morvane
