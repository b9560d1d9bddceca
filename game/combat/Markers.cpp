/*
 * Gives four independent level helpers their behaviour; they share no state. The marker and the
 * footstep sound are fire and forget. The reward picture is chosen when its object is enabled and
 * then kept in step with its render texture each frame, while the icon detector turns a trigger
 * entry into an event.
 */
#include "game/combat/Markers.h"

#include <string>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Graphic.h"
#include "game/combat/ActorSound.h"
#include "game/customisation/IconPart.h"
#include "game/flow/DataManager.h"

namespace Morvane {

void FeedBackPoint::Awake() {
    MVBehaviour::Awake();
    engine::Destroy(gameObject(), LIFETIME);
}

// Over its 1.5 s life at 5 units per second the child rises about 7.5 units. A marker without
// children just expires.
void FeedBackPoint::Update() {
    MVBehaviour::Update();
    if (transform()->childCount() > 0)
        transform()->GetChild(0)->Translate(engine::Vec3(0, engine::Time::deltaTime() * RISE_SPEED, 0));
}

void DinoAnimation::FootstepSound() {
    PlayActorSound({.song = RandomClip("Footstep_Grass", 4),
                    .volume = FOOTSTEP_VOLUME,
                    .pitch = engine::Random::Range(0.5f, 0.8f),
                    .key = std::to_string(GetInstanceID()),
                    .spacialParent = transform(),
                    .spacialMaxDistance = FOOTSTEP_RANGE});
}

void ObjectWon::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_image", _image);
    v.Field("_textureObjects", _textureObjects);
}

void ObjectWon::Awake() {
    MVBehaviour::Awake();
    _image = gameObject()->GetComponentInChildren<engine::RawImage>(true);
}

void ObjectWon::OnEnable() {
    MVBehaviour::OnEnable();
    if (DataManager* data = dataManager()) ShowLevelReward(data->GetLevel());
}

// Rewards start at level 2, which shows entry 0. With three textures, levels 2 to 4 show entries 0
// to 2, level 5 and above removes the object, and level 1 changes nothing.
void ObjectWon::ShowLevelReward(int level) {
    const int n = int(_textureObjects.size());
    if (level - 1 >= 1 && level - 1 <= n) {
        _shown = _textureObjects[size_t(level - 2)];
        RefreshPicture();
    } else if (level > n) {
        engine::Destroy(gameObject());
    }
}

void ObjectWon::Update() {
    MVBehaviour::Update();
    RefreshPicture();
}

void ObjectWon::RefreshPicture() {
    engine::RawImage* img = _image.get();
    engine::RenderTexture* rt = _shown.get();
    // Assigns only on a difference, so calling this every frame costs little once the picture is
    // current.
    if (img && rt && img->texture != rt->texture()) img->texture = rt->texture();
}

void DetectIcon::OnTriggerEnter(engine::Collider& other) {
    MVBehaviour::OnTriggerEnter(other);
    auto* icon = other.gameObject()->GetComponent<IconPart>();
    // Colliders without an IconPart are ignored, and the key is not read when nobody listens.
    if (icon && OnDetect.ListenerCount() > 0) OnDetect.Invoke(icon->Key());
}

} // namespace Morvane
