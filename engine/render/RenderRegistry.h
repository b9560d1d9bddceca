#pragma once
// The render components of one world, listed while they are enabled: each one enlists in
// OnEnable and leaves in OnDisable, so planning a frame walks what it draws instead of every
// component of the world. Lists keep creation order (the order a scan of the world gives),
// so which camera or light comes first does not depend on when things were switched on.
#include <vector>

#include "engine/core/Component.h"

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

// Components sorted by instance id. A leaving component leaves a hole that later entries
// skip; holes are squeezed out once they are a quarter of the list.
class ComponentList {
public:
    void Add(Component* c);
    void Remove(Component* c);
    size_t size() const { return _entries.size() - _holes; }
    template <class F> void ForEachLive(F&& f) const {
        for (const Entry& e : _entries)
            if (e.c && !e.c->IsDestroyRequested() && e.c->isActiveAndEnabled()) f(e.c);
    }

private:
    struct Entry {
        int id;
        Component* c;
    };
    void Squeeze();
    std::vector<Entry> _entries;
    size_t _holes = 0;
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

} // namespace engine
