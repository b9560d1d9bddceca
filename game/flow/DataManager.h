#pragma once
// DataManager: the game's progress (level, bosses beaten, unlocked parts, unlock-track
// offset, the all-of-a-kind flags, the chosen parts, name and character). Nothing is cached: every read goes
// to the key-value store and every write goes straight to it.
#include <string>
#include <vector>

#include "game/frame/ADataManager.h"

namespace Morvane {

class DataManager : public ADataManager {
public:
    DINO_COMPONENT(DataManager, ADataManager)

    static constexpr const char* PSEUDO = "PSEUDO";
    static constexpr const char* LEVEL = "LEVEL";
    static constexpr const char* BOSSLEVEL = "BOSSLEVEL";
    static constexpr const char* NUMCHARACTER = "NUMCHARACTER";
    static constexpr const char* UNLOCKLEVEL = "UNLOCKLEVEL";
    static constexpr const char* UNLOCKEDLIST = "UNLOCKEDLIST";
    static constexpr const char* ALLHEADS = "ALLHEADS";
    static constexpr const char* ALLBODIES = "ALLBODIES";
    static constexpr const char* ALLTAILS = "ALLTAILS";
    static constexpr const char* CHOSENHEAD = "CHOSENHEAD";
    static constexpr const char* CHOSENBODY = "CHOSENBODY";
    static constexpr const char* CHOSENTAIL = "CHOSENTAIL";

    static constexpr int DEFAULT_LEVEL = 1;
    static constexpr int DEFAULT_UNLOCKLEVEL = 0;
    static constexpr bool DEFAULT_ALLHEADS = false;
    static constexpr bool DEFAULT_ALLBODIES = false;
    static constexpr bool DEFAULT_ALLTAILS = false;

    DataManager() : ADataManager("", 1) {}

    void Awake() override;

    // The level to play next, 1-based. A stored value below 1 is returned as stored.
    int GetLevel() const { return GetInt(LEVEL, DEFAULT_LEVEL); }
    int NextLevel();
    int PrevLevel();

    int BossLevel() const { return GetInt(BOSSLEVEL, 0); }
    void SetBossLevel(int value) { SetInt(BOSSLEVEL, value); }

    int GetLevelUnlock() const { return GetInt(UNLOCKLEVEL, DEFAULT_UNLOCKLEVEL); }
    void SetLevelUnlock(int value) { SetInt(UNLOCKLEVEL, value); }
    void AddLvlUnlock(int value) { SetLevelUnlock(value + GetLevelUnlock()); }

    std::vector<int> GetUnlocks() const;
    void AddUnlock(int key);

    bool AllHeadsUnlocked() const { return GetBool(ALLHEADS, DEFAULT_ALLHEADS); }
    void SetAllHeadsUnlocked(bool value) { SetBool(ALLHEADS, value); }
    bool AllBodiesUnlocked() const { return GetBool(ALLBODIES, DEFAULT_ALLBODIES); }
    void SetAllBodiesUnlocked(bool value) { SetBool(ALLBODIES, value); }
    bool AllTailsUnlocked() const { return GetBool(ALLTAILS, DEFAULT_ALLTAILS); }
    void SetAllTailsUnlocked(bool value) { SetBool(ALLTAILS, value); }

    // The part key last chosen on the assembly screen under one of the CHOSEN* keys; -1 when
    // none is stored.
    int GetChosenPart(const char* slotKey) const { return GetInt(slotKey, -1); }
    void SetChosenPart(const char* slotKey, int partKey) { SetInt(slotKey, partKey); }

    std::string GetPseudo() const { return GetString(PSEUDO, "Player"); }
    void SetPseudo(const std::string& pseudo) { SetString(PSEUDO, pseudo); }

    int GetNumCharacter() const { return GetInt(NUMCHARACTER, -1); }
    void SetNumCharacter(int num) { SetInt(NUMCHARACTER, num); }
    void UnlockNumCharacter(int num) { SetInt(NUMCHARACTER + std::to_string(num), 1); }
    // Character 0 is always owned, so asking about any character grants it first.
    bool IsUnlockNumCharacter(int num);
};

} // namespace Morvane
