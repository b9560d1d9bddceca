#include "game/services/SoundElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Morvane {

void SoundElement::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("audioSource", audioSource);
    v.Field("time", time);
}

void SoundElement::Awake() {
    MVBehaviour::Awake();
    if (!audioSource) audioSource = gameObject()->GetComponent<engine::AudioSource>();
    if (!audioSource) audioSource = gameObject()->AddComponent<engine::AudioSource>();
}

void SoundElement::Update() {
    MVBehaviour::Update();
    if (engine::Time::time() < time + IDLE_LIFETIME) return;
    engine::AudioSource* source = audioSource.get();
    // A loop, a paused effect or one still sounding is in use: the service may come back to it.
    if (source && (source->loop || source->isPaused() || source->isPlaying())) return;
    engine::Destroy(gameObject());
}

void SoundElement::OnDestroy() {
    MVBehaviour::OnDestroy();
    // Runs during shutdown too: the registry entry must never outlive its element.
    if (onDestroyAction) onDestroyAction();
}

} // namespace Morvane
