#pragma once
// Cam: places the game camera. On the home screen it follows the dinosaur being assembled;
// in a regular level it follows the user's dinosaur at the offset the scene gives it (raised
// and pulled back while the dinosaur is giant); in a boss level it hands the camera to the
// rig that frames both the user's dinosaur and the boss.
#include "engine/core/Math.h"
#include "engine/render/CameraRig.h"
#include "engine/render/RenderComponents.h"
#include "game/flow/Game.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class Cam : public MVBehaviour {
public:
    DINO_COMPONENT(Cam, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float RIG_DELAY = 0.1f;
    static constexpr engine::Vec3 GIANT_SHIFT{0, 15, -15};
    static constexpr engine::Vec3 CAMERA_REST{0, 1, -10};

    engine::Ref<engine::Camera> mvCamera;
    // The stand view: while the dinosaur stands on the home screen the camera sits at this
    // world offset from it, looking at the point standLookHeight above its feet. A zero
    // offset keeps the camera at its rest pose there too.
    engine::Vec3 standOffset{0};
    float standLookHeight = 1;

    void OnStateChange(Game::States state);
    void ResetCam();

    bool isRigActive() const { return _isRigActive; }
    engine::Vec3 basePos() const { return _basePos; }

    void Awake() override;
    void Update() override;

private:
    void HandOverToRig();
    void PlaceStandView(const engine::Vec3& stand);

    engine::Ref<engine::GameObject> _player;
    engine::Ref<engine::GameObject> _playerInCustom;
    engine::Ref<engine::CameraBrain> _brain;
    engine::Ref<engine::TargetGroup> _targetGroup;
    engine::Ref<engine::VirtualCamera> _virtualCam;
    engine::Vec3 _basePos{0};
    engine::Quat _baseRot{1, 0, 0, 0};
    bool _isRigActive = true;
};

} // namespace Morvane
