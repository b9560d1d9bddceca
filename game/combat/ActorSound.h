#pragma once
// The sound requests of the small actors (humans, footsteps). Each request goes to the
// frame's sound service when the hub and its sound manager are there, and does nothing
// otherwise, so actors also run on a bare scene. Every request is announced on
// OnActorSound() first: the developer overlay and tests see what was asked for, including
// requests that the sound service then throttles.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Transform.h"

namespace Morvane {

struct ActorSoundRequest {
    std::string song;
    float volume = 1;
    float pitch = 1;
    std::string key;
    float delta = 0.03f;
    engine::Transform* spacialParent = nullptr; // a positional sound attached here
    float spacialMaxDistance = 10;
};

engine::Event<const ActorSoundRequest&>& OnActorSound();
void PlayActorSound(const ActorSoundRequest& request);

// "name" followed by a random integer in [1, count].
std::string RandomClip(const std::string& name, int count);

} // namespace Morvane
