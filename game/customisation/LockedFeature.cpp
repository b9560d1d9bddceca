/*
 * Turns key-based feature records into changes on catalogue parts, and builds those records from
 * data by their type name. The part is looked up afresh on each call, so a record holds only its
 * key.
 */
#include "game/customisation/LockedFeature.h"

#include "engine/core/Log.h"
#include "game/customisation/CustomPartData.h"
#include "game/flow/DataManager.h"

namespace Morvane {

CustomPartData* LockedPart::Part() const {
    CustomPartDatas* datas = CustomPartDatas::Get();
    return datas ? datas->GetData(_key) : nullptr;
}

void LockedPart::Lock() {
    if (CustomPartData* p = Part()) p->SetIsUnlocked(false);
}

void LockedPart::Unlock() {
    CustomPartData* p = Part();
    if (!p) return;
    p->SetIsUnlocked(true);
    // The key is stored only after the part was found, so an unknown key never enters the unlock
    // list.
    if (DataManager* store = MVBehaviour::DATAMANAGER.get()) store->AddUnlock(_key);
}

void LockedPart::Display() {
    if (CustomPartData* p = Part()) p->SetIsUnlockableOnMenu(true);
}

void LockedPart::Hide() {
    if (CustomPartData* p = Part()) p->SetIsUnlockableOnMenu(false);
}

engine::AssetPath LockedPart::GetSprite() const {
    CustomPartData* p = Part();
    return p ? p->Sprite() : engine::AssetPath{};
}

bool LockedPart::IsUnlocked() const {
    CustomPartData* p = Part();
    return p && p->IsUnlocked();
}

std::unique_ptr<LockedFeature> LockedFeatureSlot::Create(const std::string& type) {
    if (type == LockedPart::TYPE_NAME) return std::make_unique<LockedPart>();
    engine::Debug::LogError("unknown kind of lockable feature '" + type + "'; the entry is ignored");
    return nullptr;
}

void LockedFeatureSlot::Describe(engine::FieldVisitor& v) {
    // The type is visited before the other fields because it decides which object reads them. The
    // default lets an entry such as {"_key": 1003} become a LockedPart. An existing feature is
    // replaced only when its type changes, and an unknown type leaves the slot empty.
    std::string type = _feature ? _feature->FeatureType() : LockedPart::TYPE_NAME;
    v.Field("type", type);
    if (!_feature || type != _feature->FeatureType()) _feature = Create(type);
    if (_feature) _feature->Describe(v);
}

} // namespace Morvane
