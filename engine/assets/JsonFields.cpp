#include "engine/assets/JsonFields.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonLines.h"
#include "engine/assets/JsonText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// The checks are strict, so a near miss counts as no slot: {"$slot": [5, 2]} gives (5, 2), while a
// second key, a third element, a negative number or a fraction gives nothing.
std::optional<std::pair<uint32_t, uint32_t>> SlotOf(const Json& j) {
    if (!j.is_object() || j.size() != 1 || !j.contains("$slot")) return std::nullopt;
    const Json& slot = j["$slot"];
    if (!slot.is_array() || slot.size() != 2) return std::nullopt;
    std::optional<uint32_t> index = JsonNumber<uint32_t>(slot[0]), generation = JsonNumber<uint32_t>(slot[1]);
    if (!index || !generation) return std::nullopt;
    return std::pair{*index, *generation};
}

// The text is walked again for each error to find the line, which is 0 when the context has no
// text.
void LoadContext::Error(const std::string& pointer, const std::string& message) {
    if (errors++ == 0) firstMessage = message;
    int line = text ? LineOfPointer(*text, pointer) : 0;
    Debug::LogError(file + ":" + std::to_string(line) + ": " + message);
}

// Keeps references to obj and ctx, so both must outlive the visitor. refs may be null where
// references are not allowed.
JsonReadVisitor::JsonReadVisitor(const Json& obj, std::string pointer, LoadContext& ctx,
                                 std::vector<PendingRef>* refs, void* scope, std::string owner)
    : _json(obj), _pointer(std::move(pointer)), _ctx(ctx), _refs(refs), _scope(scope),
      _owner(std::move(owner)) {}

const Json* JsonReadVisitor::Get(std::string_view name, std::string& pointer) {
    if (name.empty()) { // list element: the value itself
        pointer = _pointer;
        return &_json;
    }
    if (!_json.is_object() || (!_hidden.empty() && name == _hidden)) return nullptr;
    auto it = _json.find(name);
    if (it == _json.end()) return nullptr;
    _used.emplace_back(name);
    pointer = _pointer + "/" + std::string(name);
    return &*it;
}

void JsonReadVisitor::FieldError(const std::string& pointer, std::string_view name, const std::string& what) {
    // A list element has no name, so its pointer stands in, such as '/points/2'.
    std::string field = name.empty() ? pointer : std::string(name);
    _ctx.Error(pointer, "field '" + field + "' of " + _owner + what);
}

void JsonReadVisitor::TypeError(const std::string& pointer, std::string_view name, const char* expected) {
    FieldError(pointer, name, std::string(" expects ") + expected);
}

void JsonReadVisitor::ReportUnused(std::initializer_list<const char*> ignored) {
    if (!_json.is_object()) return;
    for (auto& [key, value] : _json.items()) {
        if ((!_hidden.empty() && key == _hidden) || std::find(_used.begin(), _used.end(), key) != _used.end())
            continue;
        if (std::any_of(ignored.begin(), ignored.end(), [&key = key](const char* k) { return key == k; }))
            continue;
        _ctx.Error(_pointer + "/" + key, "unknown field '" + key + "' in " + _owner);
    }
}

// Only a value this object gave is named: a held default or inherited value was either
// never out of bounds or was named where it was read.
bool JsonReadVisitor::Held(std::string_view name, const std::string& message) {
    if (_json.is_object() && _json.contains(name))
        FieldError(_pointer + "/" + std::string(name), name, ": " + message);
    return true;
}

void JsonReadVisitor::RangeError(const std::string& pointer, std::string_view name, const Json& value,
                                 const char* kind) {
    FieldError(pointer, name,
               ": " + JsonForMessage(value) + " is not " + kind + "; the field keeps its value");
}

// 3 and 3.0 are stored. 3.5 and 3000000000 are numbers but no usable int, so the message shows the
// value; a string is the wrong type. In both error cases v is untouched.
void JsonReadVisitor::Field(std::string_view name, int& v) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    if (std::optional<int> n = JsonNumber<int>(*j))
        v = *n;
    else if (j->is_number())
        RangeError(p, name, *j, "a whole number in range");
    else
        TypeError(p, name, "an integer");
}

// 1e39 is a valid double but beyond float's range, so it is reported instead of turning into
// infinity.
void JsonReadVisitor::Field(std::string_view name, float& v) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    if (std::optional<float> n = JsonNumber<float>(*j))
        v = *n;
    else if (j->is_number())
        RangeError(p, name, *j, "a number in range");
    else
        TypeError(p, name, "a number");
}

void JsonReadVisitor::Field(std::string_view name, bool& v) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    if (j->is_boolean())
        v = j->get<bool>();
    else
        TypeError(p, name, "true or false");
}

void JsonReadVisitor::Field(std::string_view name, std::string& v) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    if (j->is_string())
        v = j->get<std::string>();
    else
        TypeError(p, name, "a string");
}

namespace {
// n numbers, each within float's range (a vector with 1e999 in it is rejected whole).
bool ReadFloats(const Json& j, float* out, size_t n) {
    // The exact length is required, so a caller can try one size after another. On failure out may
    // already hold the first few numbers; callers store it only after true.
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        std::optional<float> f = JsonNumber<float>(j[i]);
        if (!f) return false;
        out[i] = *f;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes c only on success, so the caller's colour survives a bad string. Without the last two
// digits alpha stays 1.
bool ParseHexColor(const std::string& s, Color& c) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float ch[4] = {1, 1, 1, 1};
    // Seven characters give three rounds and nine give four. "#FF8000" reads 255, 128 and 0, which
    // become 1, about 0.502 and 0.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        ch[i] = float(hi * 16 + lo) / 255.f;
    }
    c = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}
} // namespace

void JsonReadVisitor::Field(std::string_view name, Vec2& v) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    float f[2];
    if (ReadFloats(*j, f, 2))
        v = {f[0], f[1]};
    else
        TypeError(p, name, "[x, y]");
}

void JsonReadVisitor::Field(std::string_view name, Vec3& v) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    float f[3];
    if (ReadFloats(*j, f, 3))
        v = {f[0], f[1], f[2]};
    else
        TypeError(p, name, "[x, y, z]");
}

void JsonReadVisitor::Field(std::string_view name, Quat& v) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    float f[3];
    // The same form that the write visitor produces with EulerFromQuat.
    if (ReadFloats(*j, f, 3))
        v = QuatFromEuler({f[0], f[1], f[2]});
    else
        TypeError(p, name, "Euler angles [x, y, z] in degrees");
}

void JsonReadVisitor::Field(std::string_view name, Color& v) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    float f[4] = {1, 1, 1, 1};
    // A string that is no hex colour falls through: ReadFloats rejects it because it is no array,
    // and the type error follows.
    if (j->is_string() && ParseHexColor(j->get<std::string>(), v)) return;
    // With three numbers f[3] keeps its 1. The sizes exclude each other, so a failed try for four
    // cannot leave a stray alpha behind for three.
    if (ReadFloats(*j, f, 4) || ReadFloats(*j, f, 3)) {
        v = {f[0], f[1], f[2], f[3]};
        return;
    }
    TypeError(p, name, "a colour, \"#RRGGBB\" or [r, g, b(, a)]");
}

// An explicit null clears the path, while an absent field leaves it as it was.
void JsonReadVisitor::Field(std::string_view name, AssetPath& v) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    if (j->is_string())
        v.path = j->get<std::string>();
    else if (j->is_null())
        v.path.clear();
    else
        TypeError(p, name, "a resource path");
}

void JsonReadVisitor::Field(std::string_view name, RefBase& r, const RefType& type) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    // Null needs no lookup, so it is applied at once, even where other references are not allowed.
    if (j->is_null()) {
        r = RefBase{};
        return;
    }
    std::optional<std::pair<uint32_t, uint32_t>> slot = j->is_string() ? std::nullopt : SlotOf(*j);
    if (!j->is_string() && !slot) {
        TypeError(p, name, "a path to an object of this template, or null");
        return;
    }
    if (!_refs) {
        FieldError(p, name, ": references are not allowed here");
        return;
    }
    std::string path = j->is_string() ? j->get<std::string>() : "";
    // The entry holds the addresses of r, its type and the context, so these must stay valid until
    // it is resolved. Until then r keeps its old value.
    _refs->push_back(PendingRef{&r, &type, std::move(path), slot, _scope, p, &_ctx});
}

void JsonReadVisitor::Enum(std::string_view name, int& v, const EnumNames& names) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    // A number is stored without being checked against the names. This is also the form that
    // RefStyle::Clone writes.
    if (std::optional<int> n = JsonNumber<int>(*j)) {
        v = *n;
        return;
    }
    if (j->is_string()) {
        bool ok = false;
        int value = names.ValueOf(j->get<std::string>(), &ok);
        if (ok) {
            v = value;
            return;
        }
    }
    std::string expected = "one of";
    for (const char* n : names.names)
        expected += std::string(" ") + n;
    TypeError(p, name, expected.c_str());
}

void JsonReadVisitor::List(std::string_view name, ListAdapter& list) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    if (!j->is_array()) {
        TypeError(p, name, "a list");
        return;
    }
    // Read into a copy that replaces the field. Loading keeps the good elements of a list with
    // a bad one (which keeps its default); a write of whole values takes the list only when
    // every element was good, and otherwise leaves it as it was. References read meanwhile
    // point into the copy, whose storage becomes the field's (a moved vector keeps its
    // elements in place).
    int errors = _ctx.errors;
    size_t refs = _refs ? _refs->size() : 0;
    std::unique_ptr<ListAdapter> staged = list.Staged(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
        // Sharing the context and refs lets errors and references from nested levels show up in
        // the two counts taken above.
        JsonReadVisitor sub((*j)[i], p + "/" + std::to_string(i), _ctx, _refs, _scope, _owner);
        staged->VisitElement(i, sub);
    }
    if (_ctx.errors == errors || !_ctx.wholeValues) {
        list.Commit(*staged);
    } else if (_refs) {
        // With 3 entries before the list and 2 added by its elements, this cuts back to 3.
        _refs->resize(refs); // they pointed into the discarded copy
    }
}

void JsonReadVisitor::Struct(std::string_view name, StructAdapter& s) {
    std::string p;
    const Json* j = Get(name, p);
    if (!j) return;
    if (!j->is_object()) {
        TypeError(p, name, "an object");
        return;
    }
    // The nested visitor has its own used keys, so unknown ones are found per object. Unlike a
    // list, a struct is not staged: fields read before an error stay stored.
    JsonReadVisitor sub(*j, p, _ctx, _refs, _scope, _owner);
    s.Describe(sub);
    sub.ReportUnused();
}

JsonWriteVisitor::JsonWriteVisitor(Json& out, RefStyle style, void* cloneRoot, bool valueMode)
    : _out(out), _style(style), _cloneRoot(cloneRoot), _valueMode(valueMode) {
    // An existing object keeps its other keys, so fields can be added to it. In value mode the
    // output is left alone until Put replaces it.
    if (!_valueMode && !_out.is_object()) _out = Json::object();
}

// In value mode the name is ignored, so a second Put on the same visitor would overwrite the
// first.
void JsonWriteVisitor::Put(std::string_view name, Json v) {
    if (_valueMode || name.empty())
        _out = std::move(v);
    else
        _out[std::string(name)] = std::move(v);
}

void JsonWriteVisitor::Field(std::string_view name, int& v) {
    Put(name, v);
}
void JsonWriteVisitor::Field(std::string_view name, float& v) {
    Put(name, v);
}
void JsonWriteVisitor::Field(std::string_view name, bool& v) {
    Put(name, v);
}
void JsonWriteVisitor::Field(std::string_view name, std::string& v) {
    Put(name, v);
}
void JsonWriteVisitor::Field(std::string_view name, Vec2& v) {
    Put(name, Json::array({v.x, v.y}));
}
void JsonWriteVisitor::Field(std::string_view name, Vec3& v) {
    Put(name, Json::array({v.x, v.y, v.z}));
}
void JsonWriteVisitor::Field(std::string_view name, Color& v) {
    Put(name, Json::array({v.r, v.g, v.b, v.a}));
}
void JsonWriteVisitor::Field(std::string_view name, AssetPath& v) {
    Put(name, v.path);
}
void JsonWriteVisitor::Field(std::string_view name, Quat& v) {
    Vec3 e = EulerFromQuat(v);
    Put(name, Json::array({e.x, e.y, e.z}));
}

namespace {
// Paths name game objects, so a component is traced to the one it belongs to. Other kinds of
// Object give null.
GameObject* OwnerObject(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    return nullptr;
}

// Climbs from the target and puts each parent in front: for B under A under the root, p goes from
// "B" to "A/B", without the root's name. The target must lie under root, or the path runs up to
// the topmost object.
std::string RelativePath(GameObject* root, GameObject* target) {
    if (target == root) return ".";
    std::string p;
    for (Transform* t = target->transform(); t && t->gameObject() != root; t = t->parent())
        p = p.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + p;
    return p;
}
} // namespace

void JsonWriteVisitor::Field(std::string_view name, RefBase& r, const RefType&) {
    Object* o = r.GetObject();
    if (!o) {
        Put(name, nullptr);
        return;
    }
    GameObject* go = OwnerObject(o);
    // A path relative to the root also fits another tree of the same shape, so it is used for
    // targets inside. Other targets, including those without a game object, are written as index
    // and generation, which SlotOf reads back.
    if (_style == RefStyle::Clone) {
        auto* root = static_cast<GameObject*>(_cloneRoot);
        if (go && root && go->transform()->IsChildOf(root->transform()))
            Put(name, RelativePath(root, go));
        else
            Put(name, Json{{"$slot", Json::array({r.index, r.generation})}});
        return;
    }
    Put(name, go ? Json(go->Path()) : Json(nullptr));
}

// Clone keeps the number, so a value without a name survives being written and read back. Inspect
// falls back to the number when there is no name.
void JsonWriteVisitor::Enum(std::string_view name, int& v, const EnumNames& names) {
    const char* n = names.NameOf(v);
    if (n && _style == RefStyle::Inspect)
        Put(name, n);
    else
        Put(name, v);
}

void JsonWriteVisitor::List(std::string_view name, ListAdapter& list) {
    Json arr = Json::array();
    for (size_t i = 0; i < list.Size(); ++i) {
        Json elem;
        // Value mode makes whatever the element puts become the element itself, not a key in an
        // object.
        JsonWriteVisitor sub(elem, _style, _cloneRoot, true);
        list.VisitElement(i, sub);
        arr.push_back(std::move(elem));
    }
    Put(name, std::move(arr));
}

void JsonWriteVisitor::Struct(std::string_view name, StructAdapter& s) {
    Json obj = Json::object();
    // Value mode is off here even if this visitor has it on, because the struct's fields need
    // keys. The finished object then goes through this visitor's own Put.
    JsonWriteVisitor sub(obj, _style, _cloneRoot, false);
    s.Describe(sub);
    Put(name, std::move(obj));
}

} // namespace engine
