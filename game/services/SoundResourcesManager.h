#pragma once
// SoundResourcesManager: the clip library of the sound service, every effect and music clip
// by name, loaded from the resource folders "Sounds/Effects" and "Sounds/Musics" at creation.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class SoundResourcesManager : public MVBehaviour {
public:
    DINO_COMPONENT(SoundResourcesManager, MVBehaviour)

    static constexpr const char* PATH_EFFECTS = "Sounds/Effects";
    static constexpr const char* PATH_MUSICS = "Sounds/Musics";

    std::map<std::string, std::shared_ptr<engine::AudioClip>> effects;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> musics;

    void Awake() override;

    // Every clip of a folder by name (a later one with the same name replaces an earlier one).
    std::map<std::string, std::shared_ptr<engine::AudioClip>> LoadDictionary(const std::string& path);
    // The resource loader's optional log line.
    static void DebugLog(const std::string& message);
};

} // namespace Morvane
