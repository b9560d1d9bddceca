#include "game/customisation/CustomPartData.h"

#include "game/customisation/PackData.h"
#include "game/flow/DataManager.h"

namespace Morvane {

void CustomPartData::Describe(engine::FieldVisitor& v) {
    v.Field("_key", _key);
    v.Field("_part", _part, engine::EnumNames{PART_TYPE_NAMES});
    v.Field("_sprite", _sprite);
    v.Field("_prefab", _prefab);
    v.Field("_isUnlockableOnMenu", _isUnlockableOnMenu);
    v.Field("_isUnlocked", _isUnlocked);
    v.Field("_specialPack", _specialPack);
}

void CustomPartDatas::Start() {
    Datas<CustomPartData>::Start();
    RestoreUnlocks();
}

void CustomPartDatas::RestoreUnlocks() {
    if (PackDatas* packs = PackDatas::Get())
        for (PackData& pack : packs->GetAllDatas())
            pack.UnlockAllParts();
    UpdatePackUnlocks();
    DataManager* store = DATAMANAGER.get();
    if (!store) return;
    for (int key : store->GetUnlocks())
        if (CustomPartData* part = GetData(key)) part->SetIsUnlocked(true);
}

void CustomPartDatas::UpdatePackUnlocks() {
    DataManager* store = DATAMANAGER.get();
    if (!store) return;
    const bool heads = store->AllHeadsUnlocked();
    const bool bodies = store->AllBodiesUnlocked();
    const bool tails = store->AllTailsUnlocked();
    if (!heads && !bodies && !tails) return;
    for (CustomPartData& part : GetAllDatas()) {
        // With all heads granted, an ordinary head is unlocked here, while a special-pack head
        // keeps the state it had.
        if (part.SpecialPack()) continue;
        const PartType t = part.Part();
        if ((t == PartType::Head && heads) || (t == PartType::Body && bodies) ||
            (t == PartType::Tail && tails))
            part.SetIsUnlocked(true);
    }
}

} // namespace Morvane
