#pragma once
// SoundElement: one playing sound effect (a small object with its audio source), reused
// for every request of the same identity and removed from the sound service's registry
// when it is destroyed (with the actor it was attached to, for a 3D sound). An element left
// idle for IDLE_LIFETIME seconds goes by itself: identities keyed by an actor would otherwise
// keep one element each under the service for the life of the process.
#include <functional>

#include "engine/audio/AudioSource.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class SoundElement : public MVBehaviour {
public:
    DINO_COMPONENT(SoundElement, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // Game seconds after its last play (and throttle interval) an element may stay silent.
    static constexpr float IDLE_LIFETIME = 5.f;

    engine::Ref<engine::AudioSource> audioSource;
    // Earliest game time at which this effect may start again.
    float time = 0.f;
    std::function<void()> onDestroyAction;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace Morvane
