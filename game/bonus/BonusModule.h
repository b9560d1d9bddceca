#pragma once
// BonusModule: owns the bonuses, remembers for how many more games each one lasts, switches
// the allowed ones on when a game starts and counts every one down when a game ends. A level
// may exclude some (ExcludeBonus). Each bonus's games left are stored as "BONUS" + key (-1
// for a bonus held for good), so a quit or a kill keeps what an advertisement paid for.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "game/bonus/Bonus.h"
#include "game/flow/Game.h"
#include "game/frame/Singletons.h"

namespace Morvane {

class BonusModule : public ISingleton<BonusModule> {
public:
    DINO_COMPONENT(BonusModule, ISingleton<BonusModule>)
    void Describe(engine::FieldVisitor& v) override;

    // The stored value of a bonus unlocked for good.
    static constexpr int FULLY_UNLOCK = -1;
    // More games left than this in the store is damage, not a reward.
    static constexpr int MAX_STORED_GAMES = 1000;

    // The bonus templates, in search order; each one is instantiated at creation.
    std::vector<engine::AssetPath> bonuses;

    // The live bonuses, in the order of `bonuses` (all of them, excluded ones included).
    const std::vector<engine::Ref<Bonus>>& bonusInstances() const { return _bonuses; }
    // The bonuses the current level allows, in the same order.
    const std::vector<engine::Ref<Bonus>>& nonExcludedBonuses() const { return _nonExcludedBonuses; }

    // The first allowed bonus with this key is active (false when none is allowed).
    static bool IsBonusActive(const std::string& key);
    static std::vector<Bonus*> GetActiveBonuses();
    static std::vector<Bonus*> GetInactiveBonuses();
    // Recomputes the allowed bonuses for the current level.
    static void Reset();
    static void UnlockBonus(const std::string& key, int persistence);

    void UpdateBonusesOnState(Game::States state);
    void SetupBonuses();
    void SetBonus(const std::string& key, int persistence);
    int GetBonus(const std::string& key) const;
    void DeactivateAll();

    void Awake() override;
    void OnDestroy() override;

private:
    static constexpr const char* BONUS = "BONUS";

    void ResetExclusions();
    void Unlock(const std::string& key, int persistence);
    std::vector<Bonus*> Allowed(bool active) const;

    std::vector<engine::Ref<Bonus>> _bonuses;
    std::vector<engine::Ref<Bonus>> _nonExcludedBonuses;
    engine::Ref<Game> _subscribedGame;
    engine::ListenerId _listener = 0;
};

} // namespace Morvane
