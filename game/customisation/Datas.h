#pragma once
// Datas<T>: a keyed catalogue of records (parts, packs), one single instance per record
// type. The records come from the component's own `_datas`, or from the data asset named by
// `_catalogue` (a JSON object {"_datas": [...]}) when that is set. The records are owned by
// the catalogue for the life of the scene; everyone else holds pointers to the same records,
// which stay valid because the list never changes size after loading.
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/frame/Singletons.h"

namespace Morvane {

enum class PartType { Head = 0, Body = 1, Tail = 2 };
inline constexpr const char* PART_TYPE_NAMES[] = {"Head", "Body", "Tail"};

// Every catalogue element has a key.
class IData {
public:
    virtual ~IData() = default;
    virtual int Key() const = 0;
};

template <class T> class Datas : public MVSingleton<Datas<T>> {
public:
    void Describe(engine::FieldVisitor& v) override {
        MVSingleton<Datas<T>>::Describe(v);
        v.Field("_catalogue", _catalogue);
        v.Field("_datas", _datas);
    }

    void Awake() override {
        MVSingleton<Datas<T>>::Awake();
        EnsureLoaded();
    }

    // The first record with this key, in catalogue order, or null.
    virtual T* GetData(int key) {
        for (T& d : GetAllDatas())
            if (d.Key() == key) return &d;
        return nullptr;
    }
    // A record drawn uniformly; null for an empty catalogue.
    virtual T* GetRandomData() {
        auto& all = GetAllDatas();
        if (all.empty()) return nullptr;
        return &all[size_t(engine::Random::Range(0, int(all.size())))];
    }
    // The catalogue itself, in editor order.
    virtual std::vector<T>& GetAllDatas() {
        EnsureLoaded();
        return _datas;
    }

protected:
    // Loads the data asset once, on first use: another component's creation step may ask
    // for a record before this one's has run.
    void EnsureLoaded() {
        if (_loaded) return;
        _loaded = true;
        if (_catalogue.empty()) return;
        struct File {
            std::vector<T> _datas;
            void Describe(engine::FieldVisitor& v) { v.Field("_datas", _datas); }
        } file;
        if (engine::Resources::LoadData(_catalogue.path, file))
            _datas = std::move(file._datas);
        else
            engine::Debug::LogError("catalogue '" + _catalogue.path + "' could not be read; it stays empty");
    }

    engine::AssetPath _catalogue;
    std::vector<T> _datas;
    bool _loaded = false;
};

} // namespace Morvane
