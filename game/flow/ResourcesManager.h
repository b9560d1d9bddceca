#pragma once
// ResourcesManager: the level loader. It counts the numbered map templates (Maps/Map0,
// Maps/Map1, ...), caches the ones it has loaded and picks the template of the level to
// play: numbered maps in order, a boss map every BOSS_CYCLE levels, and random numbered
// maps once the series is exhausted.
#include <string>
#include <vector>

#include "game/flow/AResourcesManager.h"

namespace Morvane {

class ResourcesManager : public AResourcesManager {
public:
    DINO_COMPONENT(ResourcesManager, AResourcesManager)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr const char* PATH_MAP = "Maps/";
    static constexpr int BOSS_CYCLE = 5;

    // Boss map templates ("Maps/Boss0"), played in rotation.
    std::vector<engine::AssetPath> bossMaps;
    // Lowest map number a random choice may return.
    int ignoreFirstMapRandom = 0;
    // Number of consecutive numbered map templates; counted from the content at creation.
    int numberMaps = 0;
    // The template chosen for the current level; null when a new choice is due.
    const engine::Template* mapLast = nullptr;

    void Awake() override;

    const engine::Template* GetMap();
    // The template GetMap will return next, when it is already decided (not a random
    // level); changes nothing.
    const engine::Template* PeekMap();
    // The numbered template `num` modulo the count, loaded on first use (GetMap's helper).
    const engine::Template* GetMapAt(int num);
    bool ReachMapCount() const;
    // Consecutive templates path + exp + 0, 1, ... present in the content.
    static int GetCount(const std::string& path, const std::string& exp);

    bool useBossMap() const { return _useBossMap; }

private:
    const engine::Template* ChooseBossMap(int bossLevel);
    const engine::Template* ChooseMap(bool random, bool* boss);

    std::vector<const engine::Template*> _maps;
    bool _useBossMap = false;
};

} // namespace Morvane
