#include "engine/render/RenderRegistry.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

std::unordered_map<const World*, std::unique_ptr<RenderRegistry>>& Registries() {
    static std::unordered_map<const World*, std::unique_ptr<RenderRegistry>> m;
    return m;
}

// Null is a valid map key here, so components without a game object share one registry.
const World* WorldOf(const Component* c) {
    return c->gameObject() ? c->gameObject()->world() : nullptr;
}
} // namespace

size_t ComponentList::Place(int id) const {
    auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
                               [](const Entry& e, int v) { return e.id < v; });
    return size_t(it - _entries.begin());
}

void ComponentList::Add(Component* c) {
    int id = c->GetInstanceID();
    if (_unordered && !_entries.walking()) Reorder();
    if (_entries.size() == 0 || _entries[_entries.size() - 1].id < id) {
        _entries.Add({id, c});
        return;
    }
    if (!_unordered) {
        size_t at = Place(id);
        if (at < _entries.size() && _entries[at].id == id) {
            _entries.Refill(at, {id, c}); // back after leaving
            return;
        }
        if (!_entries.walking()) {
            _entries.Insert(at, {id, c});
            return;
        }
    }
    _entries.Add({id, c}); // in its place once the walk is over
    _unordered = true;
}

void ComponentList::Remove(Component* c) {
    int id = c->GetInstanceID();
    if (!_unordered) {
        size_t at = Place(id);
        if (at < _entries.size() && _entries[at].c == c) _entries.Vacate(at);
        return;
    }
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].c == c) _entries.Vacate(i);
}

void ComponentList::Reorder() const {
    std::vector<Entry> live;
    for (const Entry& e : _entries)
        if (e.c) live.push_back(e);
    std::stable_sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    _entries.Clear();
    for (const Entry& e : live)
        _entries.Add(e);
    _unordered = false;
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
               environments.size() + virtualCameras.size() ==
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
