#pragma once
// Lockable features: small data records that name one thing the user can be given, with
// four operations on it (lock, unlock, offer on the menu, withdraw from the menu). Packs
// and the unlock track hold lists of them. Every feature of this game is a part of the
// catalogue, named by its key.
#include <memory>
#include <string>

#include "engine/core/Fields.h"

namespace Morvane {

class LockedFeature {
public:
    virtual ~LockedFeature() = default;
    // The record's kind in data ("LockedPart").
    virtual const char* FeatureType() const = 0;
    virtual std::unique_ptr<LockedFeature> Copy() const = 0;
    virtual void Describe(engine::FieldVisitor&) {}

    virtual void Lock() {}
    virtual void Unlock() {}
    virtual void Display() {}
    virtual void Hide() {}
    // The picture of the feature; empty unless a kind has one.
    virtual engine::AssetPath GetSprite() const { return {}; }
};

class LockedWithKey : public LockedFeature {
public:
    void Describe(engine::FieldVisitor& v) override { v.Field("_key", _key); }
    int Key() const { return _key; }

protected:
    int _key = 0;
};

class CustomPartData;

// A part of the catalogue named by its key. Every operation does nothing when no part has
// the key.
class LockedPart : public LockedWithKey {
public:
    static constexpr const char* TYPE_NAME = "LockedPart";
    LockedPart() = default;
    explicit LockedPart(int key) { _key = key; }
    const char* FeatureType() const override { return TYPE_NAME; }
    std::unique_ptr<LockedFeature> Copy() const override { return std::make_unique<LockedPart>(*this); }

    // In memory only: the stored unlock list keeps the key.
    void Lock() override;
    // Also adds the key to the stored unlock list.
    void Unlock() override;
    void Display() override;
    void Hide() override;
    engine::AssetPath GetSprite() const override;
    bool IsUnlocked() const;

private:
    CustomPartData* Part() const;
};

// One entry of a list of features of any kind, as written in data:
// {"type": "LockedPart", "_key": 1003}; the type may be left out for a part.
class LockedFeatureSlot {
public:
    LockedFeatureSlot() = default;
    explicit LockedFeatureSlot(std::unique_ptr<LockedFeature> f) : _feature(std::move(f)) {}
    LockedFeatureSlot(const LockedFeatureSlot& o) : _feature(o._feature ? o._feature->Copy() : nullptr) {}
    LockedFeatureSlot& operator=(const LockedFeatureSlot& o) {
        if (this != &o) _feature = o._feature ? o._feature->Copy() : nullptr;
        return *this;
    }
    LockedFeatureSlot(LockedFeatureSlot&&) = default;
    LockedFeatureSlot& operator=(LockedFeatureSlot&&) = default;

    void Describe(engine::FieldVisitor& v);

    LockedFeature* get() const { return _feature.get(); }
    LockedFeature* operator->() const { return _feature.get(); }
    explicit operator bool() const { return _feature != nullptr; }

    // A feature of a kind by name; null (and an error naming it) for an unknown kind.
    static std::unique_ptr<LockedFeature> Create(const std::string& type);

private:
    std::unique_ptr<LockedFeature> _feature;
};

} // namespace Morvane
