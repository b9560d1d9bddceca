/*
 * Announces each actor sound request to listeners, then plays it through the sound manager if one
 * can be reached.
 */
#include "game/combat/ActorSound.h"

#include "engine/core/Random.h"
#include "game/frame/MVManager.h"
#include "game/services/SoundManager.h"

namespace Morvane {

engine::Event<const ActorSoundRequest&>& OnActorSound() {
    // Being local to the function, the event is created on first use, so it is ready even for code
    // that runs during static initialisation.
    static engine::Event<const ActorSoundRequest&> event;
    return event;
}

void PlayActorSound(const ActorSoundRequest& r) {
    OnActorSound().Invoke(r);
    MVManager* hub = MVManager::instance.get();
    SoundManager* sound = hub ? hub->GetSoundManager() : nullptr;
    if (!sound) return;
    if (r.spacialParent)
        sound->PlayEffect(r.song, r.volume, r.pitch, r.spacialParent, r.spacialMaxDistance, false, r.key,
                          r.delta);
    else
        sound->PlayEffect(r.song, r.volume, r.pitch, r.key, r.delta);
}

// With "step" and 3 the result is "step1", "step2" or "step3".
std::string RandomClip(const std::string& name, int count) {
    // The integer range excludes its upper end.
    return name + std::to_string(engine::Random::Range(1, count + 1));
}

} // namespace Morvane
