#include "game/flow/Cam.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "game/flow/Bridges.h"
#include "game/flow/Map.h"

namespace Morvane {

void Cam::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("mvCamera", mvCamera);
    v.Field("_player", _player);
    v.Field("_playerInCustom", _playerInCustom);
    v.Field("_brain", _brain);
    v.Field("_targetGroup", _targetGroup);
    v.Field("_virtualCam", _virtualCam);
    v.Field("_isRigActive", _isRigActive);
    v.Field("standOffset", standOffset);
    v.Field("standLookHeight", standLookHeight);
}

void Cam::Awake() {
    MVBehaviour::Awake();
    CAM = this;
    // The holder's starting position serves as the offset from the followed dinosaur. With an
    // offset of (0, 20, -20), a giant dinosaur is filmed from (0, 35, -35) relative to itself.
    _basePos = transform()->position();
    _baseRot = transform()->rotation();
    if (Game* g = game()) g->onStateChange.AddListener(this, [this](Game::States s) { OnStateChange(s); });
}

void Cam::Update() {
    MVBehaviour::Update();
    if (!_player || !_player->activeInHierarchy()) {
        if (!_playerInCustom) return;
        const engine::Vec3 stand = _playerInCustom->transform()->position();
        transform()->SetPosition(stand + _basePos);
        PlaceStandView(stand);
        return;
    }
    if (_isRigActive) return;
    engine::Vec3 pos = _player->transform()->position() + _basePos;
    if (bridge::PlayerIsGiant()) pos += GIANT_SHIFT;
    transform()->SetPositionAndRotation(pos, _baseRot);
}

void Cam::OnStateChange(Game::States state) {
    Game* g = game();
    // The map can be read here because Game builds it on entering Home, before play starts.
    if (state == Game::States::Playing && g && g->map && g->map->isBoss) {
        // The level's spawn group (and its boss) appears during this same state change.
        InvokeCallback(
            RIG_DELAY, [this] { HandOverToRig(); }, false);
        return;
    }
    _isRigActive = false;
    if (_brain) _brain->SetEnabled(false);
    ResetCam();
}

void Cam::HandOverToRig() {
    // Play may have ended within the delay; the rig belongs to the boss fight only.
    Game* g = game();
    if (!g || g->state() != Game::States::Playing) return;
    engine::Transform* player = bridge::PlayerTransform();
    engine::Component* bossComponent = bridge::FirstActiveOfType("Boss");
    engine::Transform* boss = bossComponent ? bossComponent->transform() : nullptr;
    if (!boss) {
        engine::Debug::LogError("Cam: boss level without an active Boss; the camera keeps following");
        return;
    }
    // Set only once a boss is found; on the early returns above, the flag keeps its value and
    // following goes on.
    _isRigActive = true;
    if (_brain) _brain->SetEnabled(true);
    if (_targetGroup) {
        // Emptied first so that targets from an earlier boss fight do not stay in the frame.
        _targetGroup->ClearMembers();
        if (player) _targetGroup->targets.push_back({player, 1.f, 0.f});
        _targetGroup->targets.push_back({boss, 1.f, 0.f});
    }
    if (_virtualCam) _virtualCam->SetLookAt(boss);
}

void Cam::PlaceStandView(const engine::Vec3& stand) {
    if (!mvCamera || standOffset == engine::Vec3(0)) return;
    const engine::Vec3 eye = stand + standOffset;
    const engine::Vec3 aim = stand + engine::Vec3(0, standLookHeight, 0) - eye;
    mvCamera->transform()->SetPositionAndRotation(eye, engine::LookRotation(glm::normalize(aim)));
}

void Cam::ResetCam() {
    if (!mvCamera) return;
    mvCamera->transform()->SetLocalPosition(CAMERA_REST);
    mvCamera->transform()->SetLocalRotation(engine::Quat{1, 0, 0, 0});
}

} // namespace Morvane
