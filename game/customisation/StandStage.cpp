#include "game/customisation/StandStage.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Effects.h"
#include "engine/render/RenderComponents.h"
#include "game/customisation/StandMeshes.h"
#include "game/customisation/UICustomisation.h"

namespace Morvane {

void StandStage::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("stand", stand);
    v.Field("customisation", customisation);
}

float StandStage::PopScale(float u) {
    u = std::clamp(u, 0.f, 1.f);
    return 1 - 0.45f * (1 - u) * (1 - u) * std::cos(2.5f * 3.1415927f * u);
}

void StandStage::Awake() {
    MVBehaviour::Awake();
    RegisterStandMeshes();
}

// After the stand dinosaur was placed and turned for the frame.
void StandStage::LateUpdate() {
    MVBehaviour::LateUpdate();
    engine::GameObject* dino = stand.get();
    Show(dino && dino->activeInHierarchy());
    if (!_showing) {
        Finish();
        return;
    }
    // The stand dinosaur is put on the ground (at the spawn point) by others; standing where it
    // was lifted to, it keeps the ground it was lifted from.
    engine::Transform* t = dino->transform();
    if (!_lifted || glm::length(t->position() - _liftedTo) > 1e-3f) _ground = t->position();
    _liftedTo = _ground + engine::Vec3(0, STAND_TOP, 0);
    _lifted = true;
    t->SetPosition(_liftedTo);
    transform()->SetPositionAndRotation(_ground, engine::Quat{1, 0, 0, 0});
    if (engine::Transform* table = transform()->Find(TURNTABLE)) table->SetLocalRotation(t->localRotation());
    WatchParts();
    StepPop();
}

// A new body object brings a new head and tail with it: the body pops whole. The parts on
// show when the stand first appears do not pop.
void StandStage::WatchParts() {
    UICustomisation* c = customisation.get();
    engine::Animator* animator = stand ? stand->GetComponentInChildren<engine::Animator>() : nullptr;
    engine::GameObject* body = animator ? animator->gameObject() : nullptr;
    engine::GameObject* head = c ? c->currentHeadObject() : nullptr;
    engine::GameObject* tail = c ? c->currentTailObject() : nullptr;
    if (_partsSeen) {
        if (body && body != _lastBody.get())
            Pop(body);
        else if (head && head != _lastHead.get())
            Pop(head);
        else if (tail && tail != _lastTail.get())
            Pop(tail);
    }
    _lastBody = body;
    _lastHead = head;
    _lastTail = tail;
    _partsSeen = _partsSeen || body;
}

void StandStage::Pop(engine::GameObject* part) {
    Finish();
    _pop = part;
    _popRest = _popShown = part->transform()->localScale();
    _popTime = 0;
    engine::Transform* sparkle = transform()->Find(SPARKLE);
    auto* burst = sparkle ? sparkle->gameObject()->GetComponent<engine::ParticleSystem>() : nullptr;
    if (!burst) return;
    // The middle of the part, where its renderers are.
    engine::Vec3 at = part->transform()->position();
    if (auto* r = part->GetComponentInChildren<engine::MeshRenderer>()) at = r->transform()->position();
    sparkle->SetPosition(at + engine::Vec3(0, 0.3f, 0));
    burst->Play();
}

void StandStage::StepPop() {
    engine::GameObject* part = _pop.get();
    if (!part) return;
    _popTime += engine::Time::unscaledDeltaTime();
    if (_popTime >= POP_TIME) {
        Finish();
        return;
    }
    // A scale set meanwhile by another (a giant's size) is the new rest.
    engine::Transform* t = part->transform();
    if (glm::length(t->localScale() - _popShown) > 1e-4f) _popRest = t->localScale();
    _popShown = _popRest * PopScale(_popTime / POP_TIME);
    t->SetLocalScale(_popShown);
}

void StandStage::Finish() {
    if (engine::GameObject* part = _pop.get()) part->transform()->SetLocalScale(_popRest);
    _pop = nullptr;
}

void StandStage::Show(bool on) {
    if (on == _showing) return;
    _showing = on;
    for (engine::Transform* child : transform()->children())
        child->gameObject()->SetActive(on);
}

} // namespace Morvane
