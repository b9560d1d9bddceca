#include "game/flow/DataManager.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

namespace Morvane {

void DataManager::Awake() {
    ADataManager::Awake();
    DATAMANAGER = this;
}

int DataManager::NextLevel() {
    int next = std::min(GetLevel() + 1, MAX_PROGRESS);
    SetInt(LEVEL, next);
    return next;
}

int DataManager::PrevLevel() {
    // Never goes below level 1: from level 1 it stores and returns 1 again.
    int prev = std::max(1, GetLevel() - 1);
    SetInt(LEVEL, prev);
    return prev;
}

std::vector<int> DataManager::GetUnlocks() const {
    return GetArray<int>(UNLOCKEDLIST, "[]");
}

// Adding a key twice keeps one entry, though the list is written back either way.
void DataManager::AddUnlock(int key) {
    std::vector<int> list = GetUnlocks();
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
    SetArray(UNLOCKEDLIST, list);
}

engine::MergeRule DataManager::MergeRuleOf(const std::string& storedKey) {
    using engine::MergeRule;
    static const std::map<std::string, MergeRule> rules = {
        {"LEVEL1", MergeRule::Max},
        {"BOSSLEVEL1", MergeRule::Max},
        {"ALLHEADS1", MergeRule::Max},
        {"ALLBODIES1", MergeRule::Max},
        {"ALLTAILS1", MergeRule::Max},
        {"UNLOCKEDLIST1", MergeRule::Union},
        // The unlock track's offset and a bonus's games left go down by the game's own rules.
        {"UNLOCKLEVEL1", MergeRule::Generation},
        // The frame's counters only grow; the first-launch time is set once.
        {"MV_PLAYER_LAUNCH_COUNT1", MergeRule::Max},
        {"MV_PLAYER_GAME_COUNT1", MergeRule::Max},
        {"LEVEL_PLAYED1", MergeRule::Max},
        {"LEVEL_WON1", MergeRule::Max},
        {"INTERSTITIALS_NB1", MergeRule::Max},
        {"REWARDEDS_NB1", MergeRule::Max},
        {"IOS_CONSENT_SHOWN1", MergeRule::Max},
        {"TIMESTAMP1", MergeRule::First},
    };
    if (auto it = rules.find(storedKey); it != rules.end()) return it->second;
    auto between = [&](const std::string& head) {
        return storedKey.size() > head.size() + 1 && storedKey.compare(0, head.size(), head) == 0 &&
               storedKey.back() == '1';
    };
    // A bonus's games left ("BONUS" + its key, stored by the bonus module).
    if (storedKey.rfind("BONUS", 0) == 0) return MergeRule::Generation;
    // "NUMCHARACTER" + n + "1": whether character n is owned (NUMCHARACTER1 is the chosen one).
    if (between(NUMCHARACTER) &&
        std::all_of(storedKey.begin() + 12, storedKey.end() - 1, [](char c) { return c >= '0' && c <= '9'; }))
        return MergeRule::Max;
    return MergeRule::Later;
}

bool DataManager::IsUnlockNumCharacter(int num) {
    UnlockNumCharacter(0);
    return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

} // namespace Morvane
