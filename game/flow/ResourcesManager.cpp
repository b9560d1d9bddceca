/*
 * Chooses the template of the current level from the numbered maps or the boss list and holds it
 * in mapLast until that is null again. GetMap commits a choice, while PeekMap runs the same
 * ChooseMap without drawing a random number or storing the result. Level and boss counts come from
 * DataManager, with defaults when there is none. _useBossMap remembers that the last choice within
 * the series was a boss.
 */
#include "game/flow/ResourcesManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/flow/DataManager.h"

namespace Morvane {

namespace {
// The remainder of integer division, never negative: stored levels below 1 still pick a map.
int PositiveModulo(int value, int count) {
    // For -1 and 5 the first remainder is -1, adding 5 gives 4, and the last step keeps 4. The
    // count must not be zero; both callers return early on an empty list.
    return ((value % count) + count) % count;
}
} // namespace

void ResourcesManager::Describe(engine::FieldVisitor& v) {
    AResourcesManager::Describe(v);
    v.Field("bossMaps", bossMaps);
    v.Field("ignoreFirstMapRandom", ignoreFirstMapRandom);
    v.Field("numberMaps", numberMaps);
    v.Field("_useBossMap", _useBossMap);
}

void ResourcesManager::Awake() {
    AResourcesManager::Awake();
    RESOURCESMANAGER = this;
    numberMaps = GetCount(PATH_MAP, "Map");
    if (numberMaps == 0)
        engine::Debug::LogError(std::string("ResourcesManager: no map template found (expected ") + PATH_MAP +
                                "Map0.json in the content folder)");
    // One empty slot per map; GetMapAt fills a slot when its map is first asked for.
    _maps.assign(size_t(numberMaps), nullptr);
}

// Counting stops at the first gap: with Map0, Map1 and Map3 present the result is 2.
int ResourcesManager::GetCount(const std::string& path, const std::string& exp) {
    int count = 0;
    while (engine::Resources::FindFile(path + exp + std::to_string(count), {".json"}))
        ++count;
    return count;
}

const engine::Template* ResourcesManager::GetMapAt(int num) {
    if (_maps.empty()) return nullptr;
    size_t i = size_t(PositiveModulo(num, int(_maps.size())));
    // A failed load leaves the slot null, so the next request tries again.
    if (!_maps[i]) _maps[i] = Load<engine::Template>(std::string(PATH_MAP) + "Map" + std::to_string(i));
    return _maps[i];
}

const engine::Template* ResourcesManager::ChooseBossMap(int bossLevel) {
    if (bossMaps.empty()) {
        engine::Debug::LogError("ResourcesManager: a boss level is due but bossMaps is empty");
        return nullptr;
    }
    // With two boss maps, boss level 3 picks index 1.
    const engine::AssetPath& path = bossMaps[size_t(PositiveModulo(bossLevel, int(bossMaps.size())))];
    const engine::Template* t = Load<engine::Template>(path.path);
    if (!t) engine::Debug::LogError("ResourcesManager: boss map template '" + path.path + "' not found");
    return t;
}

// Numbered levels in order with a boss level every BOSS_CYCLE levels; past the series the
// level is random (Random is left alone when `random` is false: the choice is then null).
const engine::Template* ResourcesManager::ChooseMap(bool random, bool* boss) {
    DataManager* data = dataManager();
    int level = data ? data->GetLevel() : DataManager::DEFAULT_LEVEL;
    int num = level - 1;
    int count = int(_maps.size());
    *boss = false;
    // With 8 maps, level 8 is the last numbered one (num 7); level 9 gives num 8 and goes random.
    if (num >= count) return random ? GetMapAt(engine::Random::Range(ignoreFirstMapRandom, count)) : nullptr;
    // Level 5 gives num 4, and 4 % 5 is 4, so a boss is due. If _useBossMap is already set, the
    // same level falls through to its numbered map instead.
    if (num >= 1 && num % BOSS_CYCLE == BOSS_CYCLE - 1 && !_useBossMap) {
        *boss = true;
        return ChooseBossMap(data ? data->BossLevel() : 0);
    }
    return GetMapAt(num);
}

const engine::Template* ResourcesManager::GetMap() {
    if (mapLast) return mapLast; // a lost level is replayed with the same template
    DataManager* data = dataManager();
    int level = data ? data->GetLevel() : DataManager::DEFAULT_LEVEL;
    int boss = data ? data->BossLevel() : 0;
    engine::Debug::Log("Level : " + std::to_string(level) + " | Boss : " + std::to_string(boss));
    bool isBoss = false;
    const engine::Template* choice = ChooseMap(true, &isBoss);
    // Uses the same boundary as ChooseMap, so random levels leave the flag as it was.
    if (level - 1 < int(_maps.size())) _useBossMap = isBoss;
    mapLast = choice;
    return choice;
}

const engine::Template* ResourcesManager::PeekMap() {
    if (mapLast) return mapLast;
    bool isBoss = false;
    // The boss result is dropped, so _useBossMap keeps its value, though a template may be loaded
    // and cached on the way.
    return ChooseMap(false, &isBoss);
}

bool ResourcesManager::ReachMapCount() const {
    DataManager* data = dataManager();
    return (data ? data->GetLevel() : DataManager::DEFAULT_LEVEL) >= int(_maps.size());
}

} // namespace Morvane
