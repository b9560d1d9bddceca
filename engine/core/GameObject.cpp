#include "engine/core/GameObject.h"

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto t = std::make_unique<Transform>();
    _transform = t.get();
    _transform->_gameObject = this;
    _transform->_transform = _transform;
    _components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->_gameObject = this;
    raw->_transform = _transform;
    raw->_objectActive = _activeInHierarchy;
    _components.push_back(std::move(c));
    if (_world) _world->OnComponentAdded(raw);
    return raw;
}

void GameObject::DetachComponent(Component* c) {
    std::erase_if(_components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

void GameObject::SetActive(bool on) {
    if (_activeSelf == on) return;
    _activeSelf = on;
    Transform* p = _transform->parent();
    RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && _activeSelf;
    if (now == _activeInHierarchy) return;
    SetActiveInHierarchy(now);
    // Children first on deactivation, self first on activation, like the editor engine.
    // The steps may destroy this object, or add, move or destroy children: the walk goes on
    // from the same child while it is still in its place and starts over otherwise (a child
    // already in step with this object is left as it is).
    Ref<GameObject> alive(this);
    if (now && _world) _world->OnActivated(this);
    if (!alive) return;
    const std::vector<Transform*>& children = _transform->_children;
    for (size_t i = 0; i < children.size();) {
        Transform* c = children[i];
        c->gameObject()->RefreshActive(_activeInHierarchy);
        if (!alive) return;
        i = i < children.size() && children[i] == c ? i + 1 : 0;
    }
    if (!now && !_activeInHierarchy && _world) _world->OnDeactivated(this);
}

void GameObject::SetActiveInHierarchy(bool on) {
    _activeInHierarchy = on;
    for (auto& c : _components)
        c->_objectActive = on;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : _components)
        if (!c->IsDestroyRequested() && typeName == c->TypeName()) return c.get();
    return nullptr;
}

std::string GameObject::Path() const {
    std::string p = name;
    for (Transform* t = _transform->parent(); t; t = t->parent())
        p = t->gameObject()->name + "/" + p;
    return p;
}

} // namespace engine
