#include "game/bonus/BonusModule.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/bonus/BonusController.h"
#include "game/flow/Map.h"

namespace Morvane {

void BonusModule::Describe(engine::FieldVisitor& v) {
    ISingleton<BonusModule>::Describe(v);
    v.Field("bonuses", bonuses);
    v.Field("bonusInstances", _bonuses);
    v.Field("_nonExcludedBonuses", _nonExcludedBonuses);
}

void BonusModule::Awake() {
    ISingleton<BonusModule>::Awake();
    // A second module removes itself: it must neither build bonuses nor listen to the game.
    if (Instance() != this) return;
    SetupBonuses();
    if (Game* g = GAME.get()) {
        // The game is remembered so that OnDestroy removes the listener from the same object,
        // whatever GAME refers to by then.
        _subscribedGame = g;
        _listener = g->onStateChange.AddListener(this, [this](Game::States s) { UpdateBonusesOnState(s); });
    }
}

void BonusModule::OnDestroy() {
    ISingleton<BonusModule>::OnDestroy();
    if (Game* g = _subscribedGame.get()) g->onStateChange.RemoveListener(_listener);
    _subscribedGame = nullptr;
}

void BonusModule::SetupBonuses() {
    Game* g = GAME.get();
    engine::Transform* parent = g ? g->transform() : transform();
    _bonuses.assign(bonuses.size(), nullptr);
    for (size_t i = 0; i < bonuses.size(); ++i) {
        engine::GameObject* go = engine::InstantiateTemplate(bonuses[i].path, parent);
        Bonus* bonus = go ? go->GetComponent<Bonus>() : nullptr;
        if (!bonus) {
            engine::Debug::LogError("BonusModule '" + gameObject()->Path() + "': bonuses[" +
                                    std::to_string(i) + "] '" + bonuses[i].path +
                                    "' is not a bonus template; it is left out");
            if (go) engine::Destroy(go);
            continue;
        }
        _bonuses[i] = bonus;
        // Games an advertisement paid for survive a quit; any other stored value is not one.
        int stored = GetBonus(bonus->key);
        if (stored == FULLY_UNLOCK || (stored > 0 && stored <= MAX_STORED_GAMES))
            bonus->SetPersistence(stored);
    }
    _nonExcludedBonuses = _bonuses;
}

void BonusModule::SetBonus(const std::string& key, int persistence) {
    SetInt(BONUS + key, persistence);
}

int BonusModule::GetBonus(const std::string& key) const {
    return GetInt(BONUS + key, 0);
}

void BonusModule::DeactivateAll() {
    for (auto& b : _bonuses)
        if (b) b->Deactivate();
}

void BonusModule::UpdateBonusesOnState(Game::States state) {
    switch (state) {
    case Game::States::Lose:
    case Game::States::Win:
        // Every bonus loses a game, excluded ones too; bonuses held for good stay.
        for (auto& b : _bonuses)
            if (b && b->persistence() > 0) {
                b->SetPersistence(b->persistence() - 1);
                SetBonus(b->key, b->persistence());
            }
        break;
    case Game::States::Playing:
        DeactivateAll();
        for (auto& b : _nonExcludedBonuses)
            if (b && b->persistence() != 0) b->Activate();
        break;
    default:
        break;
    }
}

void BonusModule::ResetExclusions() {
    Game* g = GAME.get();
    // Without a game, a map or an ExcludeBonus on the map's object, every live bonus is allowed.
    ExcludeBonus* exclude = g && g->map ? g->map->gameObject()->GetComponent<ExcludeBonus>() : nullptr;
    _nonExcludedBonuses.clear();
    for (auto& b : _bonuses)
        if (b && !(exclude && exclude->Excludes(b->key))) _nonExcludedBonuses.push_back(b);
}

void BonusModule::Unlock(const std::string& key, int persistence) {
    // The games left are stored with the bonus; a bonus held for good stays held.
    if (persistence == FULLY_UNLOCK || GetBonus(key) != FULLY_UNLOCK) SetBonus(key, persistence);
    for (auto& b : _bonuses)
        if (b && b->key == key) {
            b->SetPersistence(persistence);
            return;
        }
}

std::vector<Bonus*> BonusModule::Allowed(bool active) const {
    std::vector<Bonus*> out;
    // Both a positive count and -1 are non-zero, so both pass as active.
    for (auto& b : _nonExcludedBonuses)
        if (b && (b->persistence() != 0) == active) out.push_back(b.get());
    return out;
}

// An excluded bonus reads as inactive here even while it has games left.
bool BonusModule::IsBonusActive(const std::string& key) {
    BonusModule* m = Instance();
    if (!m) return false;
    for (auto& b : m->_nonExcludedBonuses)
        if (b && b->key == key) return b->persistence() != 0;
    return false;
}

std::vector<Bonus*> BonusModule::GetActiveBonuses() {
    BonusModule* m = Instance();
    return m ? m->Allowed(true) : std::vector<Bonus*>{};
}

std::vector<Bonus*> BonusModule::GetInactiveBonuses() {
    BonusModule* m = Instance();
    return m ? m->Allowed(false) : std::vector<Bonus*>{};
}

void BonusModule::Reset() {
    if (BonusModule* m = Instance()) m->ResetExclusions();
}

void BonusModule::UnlockBonus(const std::string& key, int persistence) {
    if (BonusModule* m = Instance()) m->Unlock(key, persistence);
}

} // namespace Morvane
