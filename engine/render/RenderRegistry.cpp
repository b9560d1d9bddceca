/*
 * Keeps one registry per world in a process-wide map and, inside each, lists of components sorted
 * by instance id. Enlisting creates the world's registry on first use and adds the component.
 * Leaving only looks the registry up, blanks the component's entry, then drops the whole registry
 * once its lists hold nothing. Both paths find the world through the component's game object.
 */
#include "engine/render/RenderRegistry.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
constexpr size_t SQUEEZE_MIN_HOLES = 32;

std::unordered_map<const World*, std::unique_ptr<RenderRegistry>>& Registries() {
    static std::unordered_map<const World*, std::unique_ptr<RenderRegistry>> m;
    return m;
}

// Null is a valid map key here, so components without a game object share one registry.
const World* WorldOf(const Component* c) {
    return c->gameObject() ? c->gameObject()->world() : nullptr;
}
} // namespace

void ComponentList::Add(Component* c) {
    int id = c->GetInstanceID();
    if (_entries.empty() || _entries.back().id < id) {
        _entries.push_back({id, c});
        return;
    }
    auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
                               [](const Entry& e, int v) { return e.id < v; });
    if (it != _entries.end() && it->id == id) {
        // The hole kept this id in place, so a component switched back on regains its old position
        // without shifting others.
        if (!it->c) --_holes; // back after leaving
        it->c = c;
        return;
    }
    _entries.insert(it, {id, c});
}

void ComponentList::Remove(Component* c) {
    int id = c->GetInstanceID();
    auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
                               [](const Entry& e, int v) { return e.id < v; });
    // Leaving twice must not count a second hole, because size() subtracts _holes.
    if (it == _entries.end() || it->id != id || !it->c) return;
    it->c = nullptr;
    ++_holes;
    // With 32 holes, 128 entries are squeezed (32 * 4 = 128) but 129 are not; 31 holes never
    // trigger it.
    if (_holes >= SQUEEZE_MIN_HOLES && _holes * 4 >= _entries.size()) Squeeze();
}

void ComponentList::Squeeze() {
    std::erase_if(_entries, [](const Entry& e) { return !e.c; });
    _holes = 0;
}

const RenderRegistry* RenderRegistry::Of(const World* world) {
    auto& m = Registries();
    auto it = m.find(world);
    return it == m.end() ? nullptr : it->second.get();
}

RenderRegistry& RenderRegistry::ForWorld(Component* c) {
    auto& slot = Registries()[WorldOf(c)];
    if (!slot) slot = std::make_unique<RenderRegistry>();
    return *slot;
}

RenderRegistry* RenderRegistry::Find(Component* c) {
    auto& m = Registries();
    auto it = m.find(WorldOf(c));
    return it == m.end() ? nullptr : it->second.get();
}

bool RenderRegistry::Empty() const {
    return meshRenderers.size() + blobShadows.size() + cameras.size() + lights.size() +
               renderTextures.size() + particleSystems.size() + trails.size() + decals.size() +
               environments.size() ==
           0;
}

// A world's entry goes with its last render component, so a later world built at the same
// address starts from an empty registry.
void RenderRegistry::ForgetIfEmpty(Component* c) {
    auto& m = Registries();
    auto it = m.find(WorldOf(c));
    if (it != m.end() && it->second->Empty()) m.erase(it);
}

} // namespace engine
