#pragma once
// The pack catalogue: bundles of parts, each unlocking its listed parts one by one and
// possibly granting every part of a kind at once. The user holds every pack.
#include <vector>

#include "game/customisation/Datas.h"
#include "game/customisation/LockedFeature.h"

namespace Morvane {

class PackData : public IData {
public:
    void Describe(engine::FieldVisitor& v);

    int Key() const override { return _key; }
    const engine::AssetPath& Sprite() const { return _sprite; }

    // Unlocks the listed parts (storing their keys) and adds the pack's grants to the stored
    // flags; a grant is never taken back.
    void UnlockAllParts();
    // How many listed parts are unlocked; a key naming no part counts as locked.
    int AlreadyUnlockedNb() const;
    // Every grant the pack carries is already stored (true for a pack without grants).
    bool CheckAllUnlocks() const;
    // Applying the pack would add nothing.
    bool IsEverythingUnlocked() const;

private:
    int _key = 0;
    engine::AssetPath _sprite;
    std::vector<LockedPart> _containedParts;
    bool _unlockAllHeads = false;
    bool _unlockAllBodies = false;
    bool _unlockAllTails = false;
};

class PackDatas : public Datas<PackData> {
public:
    DINO_COMPONENT(PackDatas, Datas<PackData>)

    static PackDatas* Get() { return static_cast<PackDatas*>(Instance()); }
};

} // namespace Morvane
