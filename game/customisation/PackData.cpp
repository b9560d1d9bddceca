/*
 * Applies a pack's unlocks and reports how much of the pack is already in effect. Unlocking runs
 * in three steps: the listed parts one by one, then the grant flags merged into the store, then an
 * update of the part catalogue. The queries read back the same parts and flags, and the full check
 * simply joins the two partial ones.
 */
#include "game/customisation/PackData.h"

#include "game/customisation/CustomPartData.h"
#include "game/flow/DataManager.h"

namespace Morvane {

void PackData::Describe(engine::FieldVisitor& v) {
    v.Field("_key", _key);
    v.Field("_sprite", _sprite);
    v.Field("_containedParts", _containedParts);
    v.Field("_unlockAllHeads", _unlockAllHeads);
    v.Field("_unlockAllBodies", _unlockAllBodies);
    v.Field("_unlockAllTails", _unlockAllTails);
}

void PackData::UnlockAllParts() {
    for (LockedPart& part : _containedParts)
        part.Unlock();
    if (DataManager* store = MVBehaviour::DATAMANAGER.get()) {
        // Combined with the stored value by "or": a stored true stays true even when this pack's
        // own flag is false.
        store->SetAllHeadsUnlocked(store->AllHeadsUnlocked() || _unlockAllHeads);
        store->SetAllBodiesUnlocked(store->AllBodiesUnlocked() || _unlockAllBodies);
        store->SetAllTailsUnlocked(store->AllTailsUnlocked() || _unlockAllTails);
    }
    // Comes last, once the listed parts and the stored flags have both changed.
    if (CustomPartDatas* parts = CustomPartDatas::Get()) parts->UpdatePackUnlocks();
}

int PackData::AlreadyUnlockedNb() const {
    int n = 0;
    for (const LockedPart& part : _containedParts)
        if (part.IsUnlocked()) ++n;
    return n;
}

bool PackData::CheckAllUnlocks() const {
    DataManager* store = MVBehaviour::DATAMANAGER.get();
    // Without a store no grant can be confirmed, so only a pack that carries none passes.
    if (!store) return !_unlockAllHeads && !_unlockAllBodies && !_unlockAllTails;
    return (!_unlockAllHeads || store->AllHeadsUnlocked()) &&
           (!_unlockAllBodies || store->AllBodiesUnlocked()) &&
           (!_unlockAllTails || store->AllTailsUnlocked());
}

bool PackData::IsEverythingUnlocked() const {
    return AlreadyUnlockedNb() == int(_containedParts.size()) && CheckAllUnlocks();
}

} // namespace Morvane
