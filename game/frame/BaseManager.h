#pragma once
// BaseManager: base of the frame's service managers and of the hub itself. It mirrors
// MVBehaviour's quit and destruction steps but stands apart from the game's shared
// references.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Morvane {

class MVManager;

class BaseManager : public engine::Component {
public:
    static engine::Ref<MVManager> MVMANAGER;
    template <class T = MVManager> T* mvManager() const { return static_cast<T*>(MVMANAGER.GetObject()); }

    void OnApplicationQuit() override { isQuitting = true; }
    void OnDestroy() override {
        if (!isQuitting) OnDestroyNotQuitting();
    }
    virtual void OnDestroyNotQuitting() {}

protected:
    bool isQuitting = false;
};

} // namespace Morvane
