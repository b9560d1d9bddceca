#pragma once
// The component type registry: names used in templates and by the driver, factories,
// execution order, and the operations the driver may call.
//
// Registration is explicit (each library has a RegisterXxxComponents() called once at
// start-up): static self-registration would be dropped by the linker from static libraries.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace engine {

using Json = nlohmann::json;
// A driver-callable operation: receives the JSON argument array, answers a JSON value.
using MethodFn = std::function<Json(Component&, const Json& args)>;

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    // Whether a live component is of this type (or derives from it).
    std::function<bool(Component*)> isInstance;
    // The type's declaration: its base chain, which method lookups walk.
    const ComponentDecl* decl = nullptr;
};

class ComponentRegistry {
public:
    // Registers T under T::TYPE_NAME. Abstract bases register with create = nullptr so
    // their methods can still be called by type name ("IADino").
    template <class T> static void Register(int executionOrder = 0) {
        static_assert(std::is_same_v<typename T::DeclaredType, T>,
                      "a registered component type declares itself with DINO_COMPONENT");
        ComponentType t;
        t.name = T::TYPE_NAME;
        t.decl = &T::DECL;
        if constexpr (!std::is_abstract_v<T>)
            t.create = [] {
                auto c = std::make_unique<T>();
                c->template SetDeclaredCalls<T>();
                return c;
            };
        t.isInstance = [](Component* c) { return dynamic_cast<T*>(c) != nullptr; };
        Add(std::move(t));
        if (executionOrder != 0) World::SetExecutionOrder(T::TYPE_NAME, executionOrder);
    }
    template <class T>
    static void AddMethod(std::string_view method, std::function<Json(T&, const Json&)> fn) {
        AddMethodRaw(T::TYPE_NAME, method,
                     [fn = std::move(fn)](Component& c, const Json& a) { return fn(static_cast<T&>(c), a); });
    }

    static const ComponentType* Find(std::string_view name);
    static std::unique_ptr<Component> Create(std::string_view name);
    // The component of `go` matching a registered type name (exact type or a subclass).
    static Component* FindOn(GameObject* go, std::string_view typeName);
    // Looks the method up on the named type and then on its bases, nearest first; the
    // component must be an instance of the named type (FindOn gives one).
    static const MethodFn* FindMethod(std::string_view typeName, std::string_view method);
    // The same from a component's own type, registered or not.
    static const MethodFn* FindMethodOf(const Component& c, std::string_view method);
    // The methods registered on the named type itself (not on its bases), in name order.
    static std::vector<std::string> MethodNames(std::string_view typeName);
    static std::vector<std::string> TypeNames();
    // Changes whenever a type or a method is registered (lookups cached elsewhere renew then).
    static unsigned Version();

private:
    static void Add(ComponentType t);
    static void AddMethodRaw(std::string_view type, std::string_view method, MethodFn fn);
};

// The arguments of a registered method (a JSON array): the i-th one when present and of the
// right kind, else the default. A number the type cannot hold (a fraction or 1e20 for an int,
// 1e300 for a float) is reported and gives the default as well.
float ArgFloat(const Json& args, size_t i, float def = 0);
int ArgInt(const Json& args, size_t i, int def = 0);
bool ArgBool(const Json& args, size_t i, bool def = false);
std::string ArgString(const Json& args, size_t i, const std::string& def = "");

} // namespace engine
