#pragma once
// Single-instance bases and modules.
//
// MVSingleton<T>: one registered scene component per type; a second one removes its whole
// object at the end of the frame. Its Instance is not cleared when it is destroyed.
// Module: a component with plain named values in the key-value store (no prefix, no
// version suffix). ISingleton<T>: a module with one registered instance; a second one
// removes only itself, and destroying the instance clears Instance.
#include <string>

#include "engine/store/Prefs.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

template <class T> class MVSingleton : public MVBehaviour {
public:
    static engine::Ref<T>& InstanceRef() {
        static engine::Ref<T> instance;
        return instance;
    }
    static T* Instance() { return InstanceRef().get(); }
    static void SetInstance(T* t) { InstanceRef() = t; }
    static void ResetInstance() { InstanceRef() = nullptr; }

    void Awake() override {
        MVBehaviour::Awake();
        if (InstanceRef()) {
            engine::Destroy(gameObject());
            return;
        }
        InstanceRef() = static_cast<T*>(this);
    }
};

class Module : public MVBehaviour {
public:
    int GetInt(const std::string& name, int def) const { return engine::Prefs::GetInt(name, def); }
    void SetInt(const std::string& name, int value) { engine::Prefs::SetInt(name, value); }
    float GetFloat(const std::string& name, float def) const { return engine::Prefs::GetFloat(name, def); }
    void SetFloat(const std::string& name, float value) { engine::Prefs::SetFloat(name, value); }
    std::string GetString(const std::string& name, const std::string& def) const {
        return engine::Prefs::GetString(name, def);
    }
    void SetString(const std::string& name, const std::string& value) {
        engine::Prefs::SetString(name, value);
    }
};

template <class T> class ISingleton : public Module {
public:
    static engine::Ref<T>& InstanceRef() {
        static engine::Ref<T> instance;
        return instance;
    }
    static T* Instance() { return InstanceRef().get(); }
    static void SetInstance(T* t) { InstanceRef() = t; }
    static void ResetInstance() { InstanceRef() = nullptr; }

    void Awake() override {
        MVBehaviour::Awake();
        if (InstanceRef()) {
            engine::Destroy(this);
            return;
        }
        InstanceRef() = static_cast<T*>(this);
    }
    void OnDestroy() override {
        MVBehaviour::OnDestroy();
        if (InstanceRef().get() == static_cast<T*>(this)) ResetInstance();
    }
};

} // namespace Morvane
