#pragma once
// AResourcesManager: base of the components that load resources by path, by numbered
// series, by folder or as JSON, and that ask for unreferenced resources to be released.
//
// A resource kind T is loadable once ResourceTraits<T> is specialised with
//   static const T* Load(std::string_view path);   // null when missing
//   static constexpr const char* NAME;             // short name for the log lines
//   static std::vector<std::string> List(std::string_view folder); // resource paths
// Object templates are the kind this folder needs; the sound library adds its clips.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/JsonText.h"
#include "engine/assets/Resources.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

template <class T> struct ResourceTraits;

template <> struct ResourceTraits<engine::Template> {
    static constexpr const char* NAME = "Template";
    static std::vector<std::string> List(std::string_view folder) {
        return engine::Resources::ListFolder(folder, {".json"});
    }
    // Probes first so that a missing one in a numbered series is not reported as an error.
    static const engine::Template* Load(std::string_view path) {
        if (!engine::Resources::FindFile(path, {".json"})) return nullptr;
        return engine::Resources::LoadTemplate(path);
    }
};

class AResourcesManager : public MVBehaviour {
public:
    DINO_ABSTRACT_COMPONENT(AResourcesManager, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    template <class T> const T* Load(std::string_view path) const { return ResourceTraits<T>::Load(path); }

    // `path` + i for i = startIndex, startIndex + 1, ... up to the first missing one.
    template <class T> std::vector<const T*> LoadIterator(const std::string& path, int startIndex) const {
        std::vector<const T*> out;
        for (int i = startIndex;; ++i) {
            const T* r = Load<T>(path + std::to_string(i));
            if (!r) break;
            out.push_back(r);
        }
        DebugLog("[" + path + "] : " + std::to_string(out.size()) + " " + ResourceTraits<T>::NAME +
                 " load !");
        return out;
    }

    // Every resource of kind T directly in the folder, by name (a later name wins).
    template <class T> std::map<std::string, const T*> LoadDictionary(const std::string& path) const {
        std::map<std::string, const T*> out;
        for (const std::string& res : ResourceTraits<T>::List(path))
            if (const T* r = Load<T>(res)) out[std::filesystem::path(res).filename().string()] = r;
        DebugLog("[" + path + "] : " + std::to_string(out.size()) + " " + ResourceTraits<T>::NAME +
                 " load !");
        return out;
    }

    // A text resource parsed as JSON into T (a Describable record or any nlohmann type; for
    // the latter the caller includes <nlohmann/json.hpp>).
    template <class T> T LoadJson(const std::string& file) const {
        T out{};
        auto found = engine::Resources::FindFile(file, {".json", ".txt"});
        if (!found) {
            DebugLog("[JSON]: " + file + " not found !");
            return out;
        }
        if constexpr (engine::Describable<T>) {
            engine::Resources::LoadData(file, out);
        } else {
            std::ifstream in(*found);
            std::stringstream text;
            text << in.rdbuf();
            using Json = typename engine::JsonFor<T>::type;
            Json j;
            std::string error;
            if (!engine::ParseJson(text.str(), j, found->string(), &error)) {
                engine::Debug::LogError("[GameUtils - Ressource Loader] " + error);
                return out;
            }
            try {
                out = j.template get<T>();
            } catch (const typename Json::exception& e) {
                engine::Debug::LogError("[GameUtils - Ressource Loader] " + found->string() + ": " +
                                        e.what());
            }
        }
        return out;
    }

    // Several requests in one frame give one release, at the next frame.
    void UnloadUnusedAssets() { _needUnload = true; }
    // Raised once per release; the layers that keep GPU or audio copies listen to it.
    static engine::Event<>& OnReleaseUnused();

    static void DebugLog(const std::string& message);
    template <class T> void DebugCheckNbResources(const std::string&, int) const {}

    void Update() override;

protected:
    bool _needUnload = false;
};

} // namespace Morvane
