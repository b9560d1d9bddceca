#pragma once
// The part catalogue: every head, body and tail the game knows, with its picture, its model
// template and its lock state. The lock state is run-time state, rebuilt at every launch
// from the packs, the all-of-a-kind grants and the stored unlock list.
#include "game/customisation/Datas.h"

namespace Morvane {

class CustomPartData : public IData {
public:
    void Describe(engine::FieldVisitor& v);

    int Key() const override { return _key; }
    PartType Part() const { return _part; }
    const engine::AssetPath& Sprite() const { return _sprite; }
    const engine::AssetPath& Prefab() const { return _prefab; }
    bool IsUnlockableOnMenu() const { return _isUnlockableOnMenu; }
    void SetIsUnlockableOnMenu(bool v) { _isUnlockableOnMenu = v; }
    bool IsUnlocked() const { return _isUnlocked; }
    void SetIsUnlocked(bool v) { _isUnlocked = v; }
    bool SpecialPack() const { return _specialPack; }
    // Shown on the assembly screen: usable, or offered for a rewarded unlock.
    bool IsDisplayable() const { return _isUnlocked || _isUnlockableOnMenu; }

private:
    int _key = 0;
    PartType _part = PartType::Head;
    engine::AssetPath _sprite;
    engine::AssetPath _prefab;
    bool _isUnlockableOnMenu = false;
    bool _isUnlocked = false;
    bool _specialPack = false;
};

class CustomPartDatas : public Datas<CustomPartData> {
public:
    DINO_COMPONENT(CustomPartDatas, Datas<CustomPartData>)

    // The running catalogue, or null.
    static CustomPartDatas* Get() { return static_cast<CustomPartDatas*>(Instance()); }

    // Restores the packs, the grants and the stored unlocks (after every unlock track's
    // creation step has locked its parts).
    void Start() override;
    // The same restoring, for a screen that needs it before this catalogue's first frame;
    // running it again changes nothing.
    void RestoreUnlocks();
    // Applies the stored all-of-a-kind grants to the parts that are not special-pack parts.
    void UpdatePackUnlocks();
};

} // namespace Morvane
