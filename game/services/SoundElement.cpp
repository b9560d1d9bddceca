#include "game/services/SoundElement.h"

#include "engine/core/GameObject.h"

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

void SoundElement::OnDestroy() {
    MVBehaviour::OnDestroy();
    // Runs during shutdown too: the registry entry must never outlive its element.
    if (onDestroyAction) onDestroyAction();
}

} // namespace Morvane
