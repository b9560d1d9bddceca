#pragma once
// Resources by path. A resource path has no extension ("Maps/Map3", "Sounds/Effects/Punch1")
// and is looked up under each content root in turn (the content folder, then the folder of
// generated clips and icons).
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace engine {

// A parsed object template (or data asset), cached by path; its tree is in Template.h.
struct Template;

class Resources {
public:
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& Roots();

    // The first file under the roots matching the path with one of the extensions.
    static std::optional<std::filesystem::path> FindFile(std::string_view path,
                                                         std::initializer_list<const char*> extensions);
    // Resource paths of the files directly inside a folder with one of the extensions,
    // sorted by name, over every root.
    static std::vector<std::string> ListFolder(std::string_view folder,
                                               std::initializer_list<const char*> extensions);

    // A template by path, parsed once and cached. Null (and an error naming the file and
    // line) when the file is missing or is not valid JSON.
    static const Template* LoadTemplate(std::string_view path);
    // Loads a data asset (a JSON object) into any Describable record. False on error.
    template <class T> static bool LoadData(std::string_view path, T& out) {
        StructAdapterOf<T> a(out);
        return LoadDataInto(path, a);
    }
    static bool LoadDataInto(std::string_view path, StructAdapter& out);
    static void ClearCache();
};

// Instantiates a template as a new object tree (under `parent`, or as a root). Every
// component's fields are set, references inside the tree are resolved, and only then do the
// creation steps run. Errors name the file, line and field; a broken template returns null.
GameObject* InstantiateTemplate(const Template& t, Transform* parent = nullptr);
GameObject* InstantiateTemplate(std::string_view path, Transform* parent = nullptr);
GameObject* InstantiateTemplate(const Template& t, const Vec3& position, const Quat& rotation,
                                Transform* parent = nullptr);
// Copies a live object tree: every component's fields; references to objects inside the
// tree point to their copies, references outside keep their target.
GameObject* Clone(GameObject* original, Transform* parent = nullptr);
GameObject* Clone(GameObject* original, const Vec3& position, const Quat& rotation,
                  Transform* parent = nullptr);

// Field values as JSON (the inspector and the driver's get/set).
nlohmann::json ReadField(Component& c, std::string_view field, bool* found);
bool WriteField(Component& c, std::string_view field, const nlohmann::json& value, std::string* error);
nlohmann::json DescribeToJson(Component& c);

} // namespace engine
