#pragma once
// The field registry's visitor. Every component (and every data record) declares its
// serialised fields once, by the game's own names, in `Describe(FieldVisitor&)`. The same
// declaration serves template loading, cloning, the inspector and the driver's get/set.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class FieldVisitor;

// What a reference field may point to: a game object, or a component of one type.
struct RefType {
    const char* name;
    // Finds the target on a game object (the object itself, or its component), or null.
    Object* (*fromGameObject)(GameObject*);
    // Whether an existing object fits this reference type.
    bool (*accepts)(Object*);
};

// A resource by path ("Spells/Spell14", "Sounds/Effects/Punch1").
struct AssetPath {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const AssetPath&) const = default;
};

struct ListAdapter {
    virtual ~ListAdapter() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual void VisitElement(size_t i, FieldVisitor& v) = 0;
    // A copy of the list resized to n, to read into; Commit moves such a copy into the list.
    virtual std::unique_ptr<ListAdapter> Staged(size_t n) const = 0;
    virtual void Commit(ListAdapter& staged) = 0;
};

struct StructAdapter {
    virtual ~StructAdapter() = default;
    virtual void Describe(FieldVisitor& v) = 0;
};

template <class T>
concept Describable = requires(T& t, FieldVisitor& v) {
    t.Describe(v);
};

template <class T> const RefType& RefTypeOf();

// Names of an enumeration's values, in value order from 0 unless `values` is given.
struct EnumNames {
    std::span<const char* const> names;
    std::span<const int> values = {};
    int ValueOf(std::string_view name, bool* ok) const;
    const char* NameOf(int value) const;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(std::string_view name, int& v) = 0;
    virtual void Field(std::string_view name, float& v) = 0;
    virtual void Field(std::string_view name, bool& v) = 0;
    virtual void Field(std::string_view name, std::string& v) = 0;
    virtual void Field(std::string_view name, Vec2& v) = 0;
    virtual void Field(std::string_view name, Vec3& v) = 0;
    virtual void Field(std::string_view name, Quat& v) = 0; // Euler degrees in data
    virtual void Field(std::string_view name, Color& v) = 0;
    virtual void Field(std::string_view name, AssetPath& v) = 0;
    virtual void Field(std::string_view name, RefBase& r, const RefType& type) = 0;
    virtual void Enum(std::string_view name, int& v, const EnumNames& names) = 0;
    virtual void List(std::string_view name, ListAdapter& list) = 0;
    virtual void Struct(std::string_view name, StructAdapter& s) = 0;

    template <class T> void Field(std::string_view name, Ref<T>& r) {
        Field(name, static_cast<RefBase&>(r), RefTypeOf<T>());
    }
    template <class E>
    requires std::is_enum_v<E>
    void Field(std::string_view name, E& e, const EnumNames& names) {
        int v = int(e);
        Enum(name, v, names);
        e = E(v);
    }
    template <class T> void Field(std::string_view name, std::vector<T>& vec);
    template <class T>
    requires Describable<T>
    void Field(std::string_view name, T& s);

    // Holds a number field within [lo, hi] (one that is not a number goes to lo). Declared in
    // Describe after the field, for numbers whose cost grows with them (a count that
    // allocates): the template reader then names the file, the line, the field and the
    // value it held.
    template <class T> void Bound(std::string_view name, T& v, T lo, T hi) {
        if (v >= lo && v <= hi) return;
        T held = v > hi ? hi : lo;
        if (Held(name, Text(v) + " is outside " + Text(lo) + " to " + Text(hi) + "; held at " + Text(held)))
            v = held;
    }
    // What Bound reports, and whether the value is to be held: a reader of data names the
    // value and holds it; a writer (inspection, cloning) leaves the field as it is.
    virtual bool Held(std::string_view name, const std::string& message) { return false; }

private:
    template <class T> static std::string Text(T v) {
        if constexpr (std::is_integral_v<T>) {
            return std::to_string(v);
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "%g", double(v));
            return text;
        }
    }
};

template <class T> struct VectorAdapter : ListAdapter {
    std::vector<T>& vec;
    explicit VectorAdapter(std::vector<T>& v) : vec(v) {}
    size_t Size() const override { return vec.size(); }
    void Resize(size_t n) override { vec.resize(n); }
    void VisitElement(size_t i, FieldVisitor& v) override { v.Field("", vec[i]); }
    std::unique_ptr<ListAdapter> Staged(size_t n) const override;
    // The copy's storage becomes the list's, so pointers into its elements stay valid.
    void Commit(ListAdapter& staged) override { vec = std::move(static_cast<VectorAdapter&>(staged).vec); }
};

// A VectorAdapter over a vector of its own.
template <class T> struct OwnedVectorAdapter final : VectorAdapter<T> {
    std::vector<T> own;
    OwnedVectorAdapter(const std::vector<T>& from, size_t n) : VectorAdapter<T>(own), own(from) {
        own.resize(n);
    }
};

template <class T> std::unique_ptr<ListAdapter> VectorAdapter<T>::Staged(size_t n) const {
    return std::make_unique<OwnedVectorAdapter<T>>(vec, n);
}

template <class T> struct StructAdapterOf final : StructAdapter {
    T& s;
    explicit StructAdapterOf(T& x) : s(x) {}
    void Describe(FieldVisitor& v) override { s.Describe(v); }
};

template <class T> void FieldVisitor::Field(std::string_view name, std::vector<T>& vec) {
    VectorAdapter<T> a(vec);
    List(name, a);
}

template <class T>
requires Describable<T>
void FieldVisitor::Field(std::string_view name, T& s) {
    StructAdapterOf<T> a(s);
    Struct(name, a);
}

} // namespace engine
