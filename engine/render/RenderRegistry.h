#pragma once
// The render components of one world, listed while they are enabled: each one enlists in
// OnEnable and leaves in OnDisable, so planning a frame walks what it draws instead of every
// component of the world. Lists keep creation order (the order a scan of the world gives),
// so which camera or light comes first does not depend on when things were switched on.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/StableList.h"

namespace engine {

class World;
class MeshRenderer;
class BlobShadow;
class Camera;
class Light;
class RenderTexture;
class ParticleSystem;
class TrailRenderer;
class GroundDecal;
class Environment;
class VirtualCamera;

// Components in order of instance id. One that leaves is a hole until the list closes up;
// one that comes back takes its place again. A step of a walk that switches components on
// or off changes the next walk, never the one under way.
class ComponentList {
public:
    void Add(Component* c);
    void Remove(Component* c);
    size_t size() const { return _entries.live(); }
    template <class F> void ForEachLive(F&& f) const {
        if (_unordered && !_entries.walking()) Reorder();
        _entries.Walk([&](Component* c) {
            if (!c->IsDestroyRequested() && c->isActiveAndEnabled()) f(c);
        });
    }

private:
    struct Entry {
        int id = 0;
        Component* c = nullptr; // null: left (the id stays, so the order can still be searched)
    };
    struct EntryHooks {
        static bool Live(const Entry& e) { return e.c != nullptr; }
        static void Clear(Entry& e) { e.c = nullptr; }
        static Component* Get(const Entry& e) { return e.c; }
        static void Moved(const Entry&, size_t) {}
    };
    // Where `id` is or would go, while the entries are in order.
    size_t Place(int id) const;
    // Back in order of id, after an entry that came during a walk was put at the end.
    void Reorder() const;
    mutable StableList<Entry, EntryHooks> _entries{32};
    mutable bool _unordered = false;
};

template <class T> class RenderList {
public:
    template <class F> void ForEach(F&& f) const {
        _list.ForEachLive([&](Component* c) { f(static_cast<T*>(c)); });
    }
    T* First() const {
        T* first = nullptr;
        _list.ForEachLive([&](Component* c) {
            if (!first) first = static_cast<T*>(c);
        });
        return first;
    }
    size_t size() const { return _list.size(); }
    ComponentList& raw() { return _list; }

private:
    ComponentList _list;
};

struct RenderRegistry {
    RenderList<MeshRenderer> meshRenderers;
    RenderList<BlobShadow> blobShadows;
    RenderList<Camera> cameras;
    RenderList<Light> lights;
    RenderList<RenderTexture> renderTextures;
    RenderList<ParticleSystem> particleSystems;
    RenderList<TrailRenderer> trails;
    RenderList<GroundDecal> decals;
    RenderList<Environment> environments;
    RenderList<VirtualCamera> virtualCameras;

    // Null when nothing of `world` ever enlisted.
    static const RenderRegistry* Of(const World* world);

    // Called from the components' OnEnable and OnDisable.
    template <class T> static void Enlist(T* c) { Change(c, ListOf<T>(), true); }
    template <class T> static void Leave(T* c) { Change(c, ListOf<T>(), false); }

private:
    bool Empty() const;
    template <class T> static RenderList<T> RenderRegistry::*ListOf();
    template <class T> static void Change(T* c, RenderList<T> RenderRegistry::*list, bool add) {
        Change(
            c, [list](RenderRegistry& r) -> ComponentList& { return (r.*list).raw(); }, add);
    }
    template <class Pick> static void Change(Component* c, Pick pick, bool add) {
        RenderRegistry* r = add ? &ForWorld(c) : Find(c);
        if (!r) return;
        ComponentList& l = pick(*r);
        add ? l.Add(c) : l.Remove(c);
        if (!add) ForgetIfEmpty(c);
    }
    static RenderRegistry& ForWorld(Component* c);
    static RenderRegistry* Find(Component* c);
    static void ForgetIfEmpty(Component* c);
};

template <> inline RenderList<MeshRenderer> RenderRegistry::*RenderRegistry::ListOf<MeshRenderer>() {
    return &RenderRegistry::meshRenderers;
}
template <> inline RenderList<BlobShadow> RenderRegistry::*RenderRegistry::ListOf<BlobShadow>() {
    return &RenderRegistry::blobShadows;
}
template <> inline RenderList<Camera> RenderRegistry::*RenderRegistry::ListOf<Camera>() {
    return &RenderRegistry::cameras;
}
template <> inline RenderList<Light> RenderRegistry::*RenderRegistry::ListOf<Light>() {
    return &RenderRegistry::lights;
}
template <> inline RenderList<RenderTexture> RenderRegistry::*RenderRegistry::ListOf<RenderTexture>() {
    return &RenderRegistry::renderTextures;
}
template <> inline RenderList<ParticleSystem> RenderRegistry::*RenderRegistry::ListOf<ParticleSystem>() {
    return &RenderRegistry::particleSystems;
}
template <> inline RenderList<TrailRenderer> RenderRegistry::*RenderRegistry::ListOf<TrailRenderer>() {
    return &RenderRegistry::trails;
}
template <> inline RenderList<GroundDecal> RenderRegistry::*RenderRegistry::ListOf<GroundDecal>() {
    return &RenderRegistry::decals;
}
template <> inline RenderList<Environment> RenderRegistry::*RenderRegistry::ListOf<Environment>() {
    return &RenderRegistry::environments;
}
template <> inline RenderList<VirtualCamera> RenderRegistry::*RenderRegistry::ListOf<VirtualCamera>() {
    return &RenderRegistry::virtualCameras;
}

} // namespace engine
