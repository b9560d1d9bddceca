/*
 * Changes the stored progress by reading a value, adjusting it and writing it back.
 */
#include "game/flow/DataManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace Morvane {

void DataManager::Awake() {
    ADataManager::Awake();
    DATAMANAGER = this;
}

int DataManager::NextLevel() {
    int next = GetLevel() + 1;
    SetInt(LEVEL, GetLevel() + 1);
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

bool DataManager::IsUnlockNumCharacter(int num) {
    UnlockNumCharacter(0);
    return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

} // namespace Morvane
