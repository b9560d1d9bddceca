// Template instantiation and cloning. Both go through one builder: a clone is its source
// tree written out as template JSON (references inside the tree as relative paths, others
// as slots) and built again, so a field declared once in Describe serves both.
#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFields.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// Keys an object node may hold; ApplyNode reports others. "$schema" is accepted but not read.
constexpr const char* NODE_KEYS[] = {"name",  "tag",        "layer",    "active",   "position", "rotation",
                                     "scale", "components", "children", "template", "$schema"};
// Counts templates inside templates, not children: BuildNested passes depth + 1, while children
// get their parent's depth. A template that contains itself stops with an error after 16 nested
// loads.
constexpr int MAX_NESTING = 16;

class Builder {
public:
    explicit Builder(World& w) : _world(w) {}

    // `scope` is the object from which reference paths are searched. It is null for the root of a
    // template, which then becomes its own scope, and children inherit it. Null is returned only
    // when a nested template fails, and that node's overrides and children are then skipped too.
    GameObject* Build(const Json& node, const std::string& pointer, Transform* parent, LoadContext& ctx,
                      GameObject* scope, int depth) {
        GameObject* go = nullptr;
        if (node.contains("template")) {
            go = BuildNested(node, pointer, parent, ctx, depth);
            if (!go) return nullptr;
        } else {
            go = _world.CreateGameObject("GameObject", parent);
        }
        if (!scope) scope = go;
        ApplyNode(node, pointer, go, ctx, scope, depth);
        return go;
    }

    // Resolves the references read since `from` (all of them by default).
    void ResolveRefs(size_t from = 0) {
        // _refs works as a stack. If the outer template has 3 references pending and a nested one
        // adds 2, `from` is 3: entries 3 and 4 are resolved and the list shrinks back to the outer
        // 3.
        for (size_t i = from; i < _refs.size(); ++i) {
            PendingRef& p = _refs[i];
            auto* scope = static_cast<GameObject*>(p.scope);
            Object* target = nullptr;
            if (!p.slot) {
                const std::string& path = p.path;
                Transform* t =
                    (path == "." || path.empty()) ? scope->transform() : scope->transform()->Find(path);
                if (!t) {
                    p.ctx->Error(p.pointer, "reference '" + path + "' names no object of the template");
                    continue;
                }
                // The path finds a game object; the field may want something on it, so the
                // reference type converts it, and null means the object has no such part.
                target = p.type->fromGameObject(t->gameObject());
                if (!target) {
                    p.ctx->Error(p.pointer, "object '" + path + "' has no " + p.type->name);
                    continue;
                }
            } else {
                // A slot names a live object directly. If that object is gone or has the wrong
                // type, the reference is silently set to null, whereas a failed path is reported
                // and leaves the field untouched.
                target = ObjectTable::Resolve(p.slot->first, p.slot->second);
                if (target && !p.type->accepts(target)) target = nullptr;
            }
            p.ref->SetObject(target);
        }
        _refs.resize(from);
    }

private:
    GameObject* BuildNested(const Json& node, const std::string& pointer, Transform* parent, LoadContext& ctx,
                            int depth) {
        if (!node["template"].is_string()) {
            ctx.Error(pointer + "/template", "'template' expects a resource path");
            return nullptr;
        }
        std::string path = node["template"].get<std::string>();
        // Tested before loading, so a cycle ends here instead of recursing without limit.
        if (depth >= MAX_NESTING) {
            ctx.Error(pointer + "/template", "templates nest too deep at '" + path + "' (a cycle?)");
            return nullptr;
        }
        const Template* t = Resources::LoadTemplate(path);
        if (!t) {
            ctx.Error(pointer + "/template", "template '" + path + "' could not be loaded");
            return nullptr;
        }
        // Messages from inside the nested template must name its own file. Each context sits on
        // the heap and is owned by the builder, so its address holds while _contexts grows and for
        // as long as a pending reference points to it.
        auto inner = std::make_unique<LoadContext>(LoadContext{t->file, &t->text});
        LoadContext* innerCtx = inner.get();
        _contexts.push_back(std::move(inner));
        // Marks where the nested template's references begin, so that the outer ones, whose tree
        // is still incomplete, stay pending.
        size_t refs = _refs.size();
        GameObject* go = Build(t->root, "", parent, *innerCtx, nullptr, depth + 1);
        // Added to the outer count so that errors in a nested template are not lost to the caller.
        ctx.errors += innerCtx->errors;
        // The inner template's references name objects of its own tree, which is complete now.
        // They are resolved before the outer node's overrides, which may replace the very
        // fields (a list resized moves its elements) they were read into.
        if (go) ResolveRefs(refs);
        return go;
    }

    void ApplyNode(const Json& node, const std::string& pointer, GameObject* go, LoadContext& ctx,
                   GameObject* scope, int depth) {
        ReadNodeHeader(node, pointer, go, ctx);
        if (auto it = node.find("components"); it != node.end()) {
            if (it->is_array())
                ApplyComponents(*it, pointer + "/components/", go, ctx, scope, node.contains("template"));
            else
                ctx.Error(pointer + "/components", "'components' expects a list");
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (it->is_array())
                for (size_t i = 0; i < it->size(); ++i) {
                    const Json& child = (*it)[i];
                    std::string cp = pointer + "/children/" + std::to_string(i);
                    if (!child.is_object()) {
                        ctx.Error(cp, "a child must be an object");
                        continue;
                    }
                    Build(child, cp, go->transform(), ctx, scope, depth);
                }
            else
                ctx.Error(pointer + "/children", "'children' expects a list");
        }
        for (auto& [key, value] : node.items()) {
            bool known = false;
            for (const char* k : NODE_KEYS)
                known = known || key == k;
            if (!known) ctx.Error(pointer + "/" + key, "unknown key '" + key + "' in an object node");
        }
    }

    // Lets the field visitor used for components read a node's own keys too. The header starts
    // from the object's current values, so a key the node omits keeps what a nested template set.
    void ReadNodeHeader(const Json& node, const std::string& pointer, GameObject* go, LoadContext& ctx) {
        struct Header {
            std::string* name;
            std::string* tag;
            int* layer;
            bool active;
            Vec3 position, scale;
            Quat rotation;
            void Describe(FieldVisitor& v) {
                v.Field("name", *name);
                v.Field("tag", *tag);
                v.Field("layer", *layer);
                v.Field("active", active);
                v.Field("position", position);
                v.Field("rotation", rotation);
                v.Field("scale", scale);
            }
        };
        Transform* t = go->transform();
        // Name, tag and layer are pointers and are written straight into the object. Active state
        // and pose are copies, because they have to go back through setters.
        Header h{&go->name,          &go->tag,        &go->layer,        go->activeSelf(),
                 t->localPosition(), t->localScale(), t->localRotation()};
        JsonReadVisitor v(node, pointer, ctx, nullptr, nullptr, "object '" + go->name + "'");
        h.Describe(v);
        t->SetLocalPosition(h.position);
        t->SetLocalRotation(h.rotation);
        t->SetLocalScale(h.scale);
        if (h.active != go->activeSelf()) go->SetActive(h.active);
    }

    // Each entry adds a component, except on the instance of a nested template: there an entry
    // of a type the template gave overrides that component's fields. Every entry gets its own
    // component (two entries of one type override two, or add the second): reading one
    // component twice would replace a list that references read by the first entry point into.
    void ApplyComponents(const Json& list, const std::string& pointer, GameObject* go, LoadContext& ctx,
                         GameObject* scope, bool nested) {
        std::vector<Component*> taken;
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& cj = list[i];
            std::string p = pointer + std::to_string(i);
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                ctx.Error(p, "a component needs a \"type\"");
                continue;
            }
            std::string type = cj["type"].get<std::string>();
            Component* c = nested ? Untaken(go, type, taken) : nullptr;
            if (!c) c = AddComponent(go, type, p, ctx);
            if (!c) continue;
            taken.push_back(c);
            ReadComponent(cj, p, c, ctx, scope, type);
        }
    }

    // The first component of `type` on `go` that no entry has taken yet.
    static Component* Untaken(GameObject* go, const std::string& type, const std::vector<Component*>& taken) {
        for (const auto& c : go->components())
            if (!c->IsDestroyRequested() && c->TypeName() == type &&
                std::find(taken.begin(), taken.end(), c.get()) == taken.end())
                return c.get();
        return nullptr;
    }

    static Component* AddComponent(GameObject* go, const std::string& type, const std::string& pointer,
                                   LoadContext& ctx) {
        auto made = ComponentRegistry::Create(type);
        if (!made) {
            ctx.Error(pointer + "/type", "unknown component type '" + type + "'");
            return nullptr;
        }
        return go->AddComponent(std::move(made));
    }

    void ReadComponent(const Json& cj, const std::string& pointer, Component* c, LoadContext& ctx,
                       GameObject* scope, const std::string& type) {
        // "type" names the component; it is never one of its fields.
        JsonReadVisitor v(cj, pointer, ctx, &_refs, scope, "component '" + type + "'");
        v.Hide("type");
        c->Describe(v);
        bool enabled = c->enabled();
        v.Field("enabled", enabled);
        c->SetEnabled(enabled);
        v.ReportUnused();
    }

    World& _world;
    std::vector<PendingRef> _refs;
    std::vector<std::unique_ptr<LoadContext>> _contexts;
};

// The tree is built, its references resolved and its pose set inside one world batch, so creation
// steps that run at EndBatch find a finished object. `pos` and `rot` are optional; null keeps what
// the template says.
GameObject* BuildRoot(const Json& root, LoadContext& ctx, Transform* parent, const Vec3* pos,
                      const Quat* rot) {
    World* w = World::Current();
    if (!w) {
        Debug::LogError("Instantiate: no world");
        return nullptr;
    }
    w->BeginBatch();
    Builder b(*w);
    GameObject* go = b.Build(root, "", parent, ctx, nullptr, 0);
    if (go) {
        b.ResolveRefs();
        // A world position, applied after the node's local one and therefore replacing it,
        // whatever the parent's transform is.
        if (pos) go->transform()->SetPosition(*pos);
        if (rot) go->transform()->SetRotation(*rot);
    }
    // The handle is set before EndBatch, while the object certainly exists; afterwards the raw
    // pointer may be stale.
    RefBase alive;
    if (go) alive.SetObject(go);
    w->EndBatch();
    // A creation step may destroy the new object at once (a second single instance does):
    // the caller then gets nothing rather than a freed object.
    return static_cast<GameObject*>(alive.GetObject());
}

// Mirror of ApplyNode: it writes the keys that function reads. `cloneRoot` is passed down
// unchanged so that references at any depth are judged against the whole cloned tree.
Json WriteNode(GameObject* go, GameObject* cloneRoot) {
    Json node = Json::object();
    Transform* t = go->transform();
    node["name"] = go->name;
    node["tag"] = go->tag;
    node["layer"] = go->layer;
    node["active"] = go->activeSelf();
    Vec3 p = t->localPosition(), s = t->localScale(), e = t->localEulerAngles();
    node["position"] = {p.x, p.y, p.z};
    node["rotation"] = {e.x, e.y, e.z};
    node["scale"] = {s.x, s.y, s.z};
    Json comps = Json::array();
    for (auto& c : go->components()) {
        // The transform is already covered by position, rotation and scale above. Components
        // waiting for destruction are not copied.
        if (c.get() == t || c->IsDestroyRequested()) continue;
        Json cj = Json::object();
        JsonWriteVisitor v(cj, RefStyle::Clone, cloneRoot);
        c->Describe(v);
        // Set after Describe, so a field that happens to be called "type" or "enabled" cannot
        // replace these two.
        cj["type"] = c->TypeName();
        cj["enabled"] = c->enabled();
        comps.push_back(std::move(cj));
    }
    node["components"] = std::move(comps);
    Json children = Json::array();
    // A child waiting for destruction is left out together with everything below it.
    for (Transform* ct : t->children())
        if (!ct->gameObject()->IsDestroyRequested())
            children.push_back(WriteNode(ct->gameObject(), cloneRoot));
    node["children"] = std::move(children);
    return node;
}

} // namespace

GameObject* InstantiateTemplate(const Template& t, Transform* parent) {
    LoadContext ctx{t.file, &t.text};
    return BuildRoot(t.root, ctx, parent, nullptr, nullptr);
}

// Position and rotation are in world space, even when a parent is given; the scale still comes
// from the template.
GameObject* InstantiateTemplate(const Template& t, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    LoadContext ctx{t.file, &t.text};
    return BuildRoot(t.root, ctx, parent, &position, &rotation);
}

GameObject* InstantiateTemplate(std::string_view path, Transform* parent) {
    const Template* t = Resources::LoadTemplate(path);
    return t ? InstantiateTemplate(*t, parent) : nullptr;
}

namespace {
// Pose is kept in world space: an original at x = 5 cloned under an unrotated, unscaled parent at
// x = 2 gets local x = 3. Scale is copied as a local value, so under a scaled parent the clone's
// world size can differ.
GameObject* CloneImpl(GameObject* original, Transform* parent, const Vec3* pos, const Quat* rot) {
    if (!original) return nullptr;
    Json node = WriteNode(original, original);
    std::string text; // clones report by object name, no file
    LoadContext ctx{"clone of '" + original->Path() + "'", nullptr};
    // A clone placed elsewhere keeps its world pose unless told otherwise.
    Vec3 worldPos = original->transform()->position();
    Quat worldRot = original->transform()->rotation();
    GameObject* go = BuildRoot(node, ctx, parent, pos ? pos : &worldPos, rot ? rot : &worldRot);
    return go;
}
} // namespace

GameObject* Clone(GameObject* original, Transform* parent) {
    return CloneImpl(original, parent, nullptr, nullptr);
}

GameObject* Clone(GameObject* original, const Vec3& position, const Quat& rotation, Transform* parent) {
    return CloneImpl(original, parent, &position, &rotation);
}

Json DescribeToJson(Component& c) {
    Json out = Json::object();
    JsonWriteVisitor v(out, RefStyle::Inspect, nullptr);
    c.Describe(v);
    return out;
}

// Writes out all fields to pick one. `found` must not be null; it tells a missing field from one
// whose value is JSON null.
Json ReadField(Component& c, std::string_view field, bool* found) {
    Json all = DescribeToJson(c);
    auto it = all.find(field);
    *found = it != all.end();
    return *found ? *it : Json(nullptr);
}

// Wraps the value as a one-key object, such as {"speed": 2}, and runs the component's Describe
// over it, so the value passes the same checks as a template's and the other fields find no key.
// `error` must not be null.
bool WriteField(Component& c, std::string_view field, const Json& value, std::string* error) {
    bool found = false;
    // The name is checked first because the read below would pass over an unknown key without an
    // error: ReportUnused is not called here.
    ReadField(c, field, &found);
    if (!found) {
        *error = "no field '" + std::string(field) + "' on " + c.TypeName();
        return false;
    }
    Json obj = Json::object();
    obj[std::string(field)] = value;
    // The context keeps a pointer to this text for its messages, so the string has to outlive it.
    std::string text = obj.dump();
    LoadContext ctx{"set", &text};
    ctx.wholeValues = true;
    // No list of pending references: a reference field (or a list of them) rejects the value
    // and, like any rejected value, leaves the field as it was.
    JsonReadVisitor v(obj, "", ctx, nullptr, c.gameObject(), std::string("component '") + c.TypeName() + "'");
    c.Describe(v);
    // Describe returns nothing, so the context's error count is the only sign that the value was
    // refused.
    if (ctx.errors) {
        *error = "value for '" + std::string(field) + "' rejected: " + ctx.firstMessage;
        return false;
    }
    return true;
}

} // namespace engine
