#include "engine/assets/Registry.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
struct State {
    std::map<std::string, ComponentType, std::less<>> types;
    std::map<std::string, MethodFn, std::less<>> methods; // "Type.Method"
};
State& S() {
    static State s;
    return s;
}
} // namespace

namespace {
unsigned g_registryVersion = 1;
} // namespace

unsigned ComponentRegistry::Version() {
    return g_registryVersion;
}

void ComponentRegistry::Add(ComponentType t) {
    ++g_registryVersion;
    std::string name = t.name;
    S().types[name] = std::move(t);
}

void ComponentRegistry::AddMethodRaw(std::string_view type, std::string_view method, MethodFn fn) {
    ++g_registryVersion;
    S().methods[std::string(type) + "." + std::string(method)] = std::move(fn);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto it = S().types.find(name);
    return it == S().types.end() ? nullptr : &it->second;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    const ComponentType* t = Find(name);
    if (!t || !t->create) return nullptr;
    return t->create();
}

Component* ComponentRegistry::FindOn(GameObject* go, std::string_view typeName) {
    if (!go) return nullptr;
    const ComponentType* t = Find(typeName);
    for (auto& c : go->components()) {
        if (c->IsDestroyRequested()) continue;
        if (t ? t->isInstance(c.get()) : typeName == c->TypeName()) return c.get();
    }
    return nullptr;
}

namespace {
const MethodFn* OwnMethod(std::string_view typeName, std::string_view method) {
    std::string key = std::string(typeName) + "." + std::string(method);
    auto it = S().methods.find(key);
    return it == S().methods.end() ? nullptr : &it->second;
}

const MethodFn* MethodOnChain(const ComponentDecl* decl, std::string_view method) {
    for (; decl; decl = decl->base)
        if (const MethodFn* fn = OwnMethod(decl->name, method)) return fn;
    return nullptr;
}
} // namespace

const MethodFn* ComponentRegistry::FindMethod(std::string_view typeName, std::string_view method) {
    const ComponentType* t = Find(typeName);
    return t ? MethodOnChain(t->decl, method) : OwnMethod(typeName, method);
}

const MethodFn* ComponentRegistry::FindMethodOf(const Component& c, std::string_view method) {
    return MethodOnChain(&c.Decl(), method);
}

std::vector<std::string> ComponentRegistry::MethodNames(std::string_view typeName) {
    std::vector<std::string> out;
    const std::string prefix = std::string(typeName) + ".";
    for (auto it = S().methods.lower_bound(prefix); it != S().methods.end() && it->first.starts_with(prefix);
         ++it)
        out.push_back(it->first.substr(prefix.size()));
    return out;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> out;
    for (auto& [k, v] : S().types)
        out.push_back(k);
    return out;
}

namespace {
const Json* ArgAt(const Json& args, size_t i) {
    return args.is_array() && args.size() > i ? &args[i] : nullptr;
}

// A number argument that the type cannot hold is reported, and the default stands in.
template <class T> T NumberArg(const Json& args, size_t i, T def, const char* kind) {
    const Json* a = ArgAt(args, i);
    if (!a || !a->is_number()) return def;
    if (std::optional<T> v = JsonNumber<T>(*a)) return *v;
    Debug::LogError("[Method] argument " + std::to_string(i) + ": " + JsonForMessage(*a) + " is not " + kind +
                    "; " + JsonForMessage(def) + " is used");
    return def;
}
} // namespace

float ArgFloat(const Json& args, size_t i, float def) {
    return NumberArg(args, i, def, "a number in range");
}
int ArgInt(const Json& args, size_t i, int def) {
    return NumberArg(args, i, def, "a whole number in range");
}
bool ArgBool(const Json& args, size_t i, bool def) {
    const Json* a = ArgAt(args, i);
    return a && a->is_boolean() ? a->get<bool>() : def;
}
std::string ArgString(const Json& args, size_t i, const std::string& def) {
    const Json* a = ArgAt(args, i);
    return a && a->is_string() ? a->get<std::string>() : def;
}

} // namespace engine
