#pragma once
// Field visitors over JSON: reading field values into components and records, and
// writing them out (cloning, inspection, the driver).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Fields.h"

namespace engine {

using Json = nlohmann::json;

// Where an error happened, to name file, line and field.
struct LoadContext {
    std::string file; // for messages
    const std::string* text = nullptr;
    int errors = 0;
    std::string firstMessage; // without file and line
    bool wholeValues = false; // a list with a bad element is not taken at all (else element by element)
    void Error(const std::string& pointer, const std::string& message);
};

// {"$slot": [index, generation]}: a reference to an object outside a cloned tree, or nothing
// when the value is not exactly that.
std::optional<std::pair<uint32_t, uint32_t>> SlotOf(const Json& j);

// A reference read from data, resolved once the whole tree exists.
struct PendingRef {
    RefBase* ref;
    const RefType* type;
    std::string path;                                  // a path in the template, when `slot` is empty
    std::optional<std::pair<uint32_t, uint32_t>> slot; // {"$slot":[index, generation]}
    void* scope;         // the template root the path is relative to (GameObject*)
    std::string pointer; // for messages
    LoadContext* ctx;
};

// Reads the fields of one JSON object (or one JSON value, for list elements).
class JsonReadVisitor final : public FieldVisitor {
public:
    JsonReadVisitor(const Json& obj, std::string pointer, LoadContext& ctx, std::vector<PendingRef>* refs,
                    void* scope, std::string owner);
    // Reports every key of the object that no field consumed (besides `ignored`).
    void ReportUnused(std::initializer_list<const char*> ignored = {});
    // A key of the object that is not a field: no field of that name reads it, and it is
    // not reported as unused (a component's "type").
    void Hide(std::string_view key) { _hidden = key; }

    void Field(std::string_view name, int& v) override;
    void Field(std::string_view name, float& v) override;
    void Field(std::string_view name, bool& v) override;
    void Field(std::string_view name, std::string& v) override;
    void Field(std::string_view name, Vec2& v) override;
    void Field(std::string_view name, Vec3& v) override;
    void Field(std::string_view name, Quat& v) override;
    void Field(std::string_view name, Color& v) override;
    void Field(std::string_view name, AssetPath& v) override;
    void Field(std::string_view name, RefBase& r, const RefType& type) override;
    void Enum(std::string_view name, int& v, const EnumNames& names) override;
    void List(std::string_view name, ListAdapter& list) override;
    void Struct(std::string_view name, StructAdapter& s) override;
    bool Held(std::string_view name, const std::string& message) override;
    using FieldVisitor::Field;

private:
    const Json* Get(std::string_view name, std::string& pointer);
    // "field 'NAME' of OWNER" and what is wrong with it, at the field's place in the file.
    void FieldError(const std::string& pointer, std::string_view name, const std::string& what);
    void TypeError(const std::string& pointer, std::string_view name, const char* expected);
    void RangeError(const std::string& pointer, std::string_view name, const Json& value, const char* kind);

    const Json& _json;
    std::string _pointer;
    LoadContext& _ctx;
    std::vector<PendingRef>* _refs;
    void* _scope;
    std::string _owner; // "component 'Map'" for messages
    std::vector<std::string> _used;
    std::string_view _hidden;
};

// How references are written out.
enum class RefStyle {
    Inspect, // path from the root of the scene, or null
    Clone,   // path relative to a cloned root when inside it, else {"$slot":[i,g]}
};

class JsonWriteVisitor final : public FieldVisitor {
public:
    JsonWriteVisitor(Json& out, RefStyle style, void* cloneRoot, bool valueMode = false);

    void Field(std::string_view name, int& v) override;
    void Field(std::string_view name, float& v) override;
    void Field(std::string_view name, bool& v) override;
    void Field(std::string_view name, std::string& v) override;
    void Field(std::string_view name, Vec2& v) override;
    void Field(std::string_view name, Vec3& v) override;
    void Field(std::string_view name, Quat& v) override;
    void Field(std::string_view name, Color& v) override;
    void Field(std::string_view name, AssetPath& v) override;
    void Field(std::string_view name, RefBase& r, const RefType& type) override;
    void Enum(std::string_view name, int& v, const EnumNames& names) override;
    void List(std::string_view name, ListAdapter& list) override;
    void Struct(std::string_view name, StructAdapter& s) override;
    using FieldVisitor::Field;

private:
    void Put(std::string_view name, Json v);
    Json& _out;
    RefStyle _style;
    void* _cloneRoot;
    bool _valueMode;
};

} // namespace engine
