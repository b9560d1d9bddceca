#pragma once
// Small level helpers: a rising feedback marker, the footstep sound of dinosaur looks, the
// picture of the reward just won and a volume that reports part icons entering it.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Graphic.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

// Lives 1.5 s; its first child rises meanwhile.
class FeedBackPoint : public MVBehaviour {
public:
    DINO_COMPONENT(FeedBackPoint, MVBehaviour)

    static constexpr float LIFETIME = 1.5f;
    static constexpr float RISE_SPEED = 5; // units per second

    void Awake() override;
    void Update() override;
};

// On the object that carries a dinosaur look's animator: the footstep events of its walk.
class DinoAnimation : public MVBehaviour {
public:
    DINO_COMPONENT(DinoAnimation, MVBehaviour)

    static constexpr float FOOTSTEP_VOLUME = 0.2f;
    static constexpr float FOOTSTEP_RANGE = 50;

    void FootstepSound();
};

// The picture of the reward of the level just won, one render texture per level in order.
class ObjectWon : public MVBehaviour {
public:
    DINO_COMPONENT(ObjectWon, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    void Awake() override;
    void OnEnable() override;
    // The renderer fills a texture in after its first draw: the picture follows it.
    void Update() override;

    engine::RenderTexture* Shown() const { return _shown.get(); }
    engine::RawImage* image() const { return _image.get(); }

private:
    void ShowLevelReward(int level);
    void RefreshPicture();

    engine::Ref<engine::RawImage> _image;
    std::vector<engine::Ref<engine::RenderTexture>> _textureObjects;
    engine::Ref<engine::RenderTexture> _shown;
};

// Reports the key of every part icon that enters its trigger volume.
class DetectIcon : public MVBehaviour {
public:
    DINO_COMPONENT(DetectIcon, MVBehaviour)

    engine::Event<int> OnDetect;

    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace Morvane
