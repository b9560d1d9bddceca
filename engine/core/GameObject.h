/*
 * Ties a named scene node to the components it owns and finds them by type. Both ways of adding a
 * component end in Attach, and typed lookups scan the list in order of attachment, passing over
 * components whose destruction was requested. Searches through children or parents follow the
 * Transform links and repeat that lookup on the objects they reach. The reference descriptor at
 * the end uses the same lookup to turn a game object into a field's target.
 */
#pragma once
// GameObject: name, tag, active flag, a Transform and components.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() const { return _transform; }
    World* world() const { return _world; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Survives World::UnloadScene (the service hub).
    bool dontDestroyOnLoad = false;

    template <class T, class... A> T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        // Has to happen here, where the concrete type is known; Attach receives a plain Component.
        c->template SetDeclaredCalls<T>();
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Takes ownership of a component built elsewhere; unlike the template, it makes no
    // SetDeclaredCalls call.
    Component* AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    template <class T> T* GetComponent() const {
        // The cast also matches classes derived from T, so asking for a base class gives the first
        // attached of that kind.
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    Component* GetComponentByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // Path of names from the root ("Game/UIGame/KillCounter").
    std::string Path() const;

private:
    friend class World;
    friend class Transform;
    void SetActiveInHierarchy(bool on);
    Component* Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);
    void DetachComponent(Component* c);

    // Not owning: it points at the first entry of _components, which the constructor puts there.
    Transform* _transform = nullptr;
    // While this is null, Attach does not report new components to a world.
    World* _world = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    // Cached result of _activeSelf and the parent's state, kept by RefreshActive: a child switched
    // on under an inactive parent has true above and false here.
    bool _activeInHierarchy = true;
};

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // An inactive object cuts off its whole branch, not just itself.
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : _transform->children())
        if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// Parents come before their children in the result, and siblings keep their order. Each level
// copies the lists of the levels below it.
template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !_activeInHierarchy) return out;
    for (T* t : GetComponents<T>())
        out.push_back(t);
    for (Transform* c : _transform->children()) {
        auto sub = c->gameObject()->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

// Starts at this object itself, and inactive objects are searched too.
template <class T> T* GameObject::GetComponentInParent() const {
    for (Transform* t = _transform; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T> const RefType& RefTypeOf() {
    // One static per T, so the returned reference stays valid for callers that keep it.
    static const RefType type{[] {
                                  if constexpr (std::is_same_v<T, GameObject>)
                                      return "GameObject";
                                  else if constexpr (requires { T::TYPE_NAME; })
                                      return T::TYPE_NAME;
                                  else
                                      return "Component";
                              }(),
                              [](GameObject* go) -> Object* {
                                  if (!go) return nullptr;
                                  if constexpr (std::is_same_v<T, GameObject>)
                                      return go;
                                  else
                                      return go->GetComponent<T>();
                              },
                              [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }};
    return type;
}

} // namespace engine
