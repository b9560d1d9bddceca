/*
 * Fills the effect and music maps once, in Awake, by listing each folder and loading its wav and
 * ogg files.
 */
#include "game/services/SoundResourcesManager.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/frame/MVConfig.h"

namespace Morvane {

void SoundResourcesManager::Awake() {
    MVBehaviour::Awake();
    effects = LoadDictionary(PATH_EFFECTS);
    musics = LoadDictionary(PATH_MUSICS);
}

std::map<std::string, std::shared_ptr<engine::AudioClip>>
SoundResourcesManager::LoadDictionary(const std::string& path) {
    std::map<std::string, std::shared_ptr<engine::AudioClip>> out;
    // The key is the clip's own name, not its resource path, and a file that fails to load is left
    // out.
    for (const std::string& resource : engine::Resources::ListFolder(path, {".wav", ".ogg"}))
        if (auto clip = engine::AudioClip::Load(resource)) out[clip->name] = clip;
    // Counts map entries, so two files sharing a clip name count as one.
    DebugLog("[" + path + "] : " + std::to_string(out.size()) + " AudioClip load !");
    return out;
}

void SoundResourcesManager::DebugLog(const std::string& message) {
    if (MVConfig::Current().HasLog(GUResourceLoad))
        engine::Debug::Log("[GameUtils - Ressource Loader] " + message);
}

} // namespace Morvane
