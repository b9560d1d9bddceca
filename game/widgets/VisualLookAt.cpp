/*
 * Aims an object at the weighted average of its sources' positions. LookAtPlayer finds the
 * constraint on its own object in Awake and points source 0 at the camera in Start;
 * LookAtConstraint reads the list afresh in each LateUpdate, so changed sources take effect
 * without further calls.
 */
#include "game/widgets/VisualLookAt.h"

#include "engine/render/RenderComponents.h"
#include "game/flow/Cam.h"

namespace Morvane {

void ConstraintSource::Describe(engine::FieldVisitor& v) {
    v.Field("sourceTransform", sourceTransform);
    v.Field("weight", weight);
}

void LookAtConstraint::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("constraintActive", constraintActive);
    v.Field("sources", sources);
}

void LookAtConstraint::LateUpdate() {
    MVBehaviour::LateUpdate();
    if (!constraintActive) return;
    engine::Vec3 centre(0);
    float total = 0;
    for (const ConstraintSource& s : sources) {
        engine::Transform* t = s.sourceTransform.get();
        // A skipped source adds nothing to `total` either, so the others are averaged as if it
        // were absent.
        if (!t || s.weight <= 0) continue;
        // Weights need not add up to 1: x = 0 with weight 1 and x = 8 with weight 3 give 24 / 4 =
        // 6.
        centre += t->position() * s.weight;
        total += s.weight;
    }
    if (total <= 0) return;
    centre /= total;
    // Looking at a point on top of the object has no direction: keep the last one.
    if (engine::Distance(centre, transform()->position()) < 1e-5f) return;
    transform()->LookAt(centre);
}

ConstraintSource LookAtConstraint::GetSource(int index) const {
    // A bad index yields a default source, with no transform and weight 1.
    if (index < 0 || index >= sourceCount()) return {};
    return sources[size_t(index)];
}

void LookAtConstraint::SetSource(int index, const ConstraintSource& source) {
    if (index < 0 || index >= sourceCount()) return;
    sources[size_t(index)] = source;
}

void LookAtPlayer::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("lookAtConstraintHp", lookAtConstraintHp);
}

void LookAtPlayer::Awake() {
    MVBehaviour::Awake();
    lookAtConstraintHp = gameObject()->GetComponent<LookAtConstraint>();
}

void LookAtPlayer::Start() {
    MVBehaviour::Start();
    LookAtConstraint* constraint = lookAtConstraintHp.get();
    Cam* c = cam();
    if (!constraint || constraint->sourceCount() == 0 || !c || !c->mvCamera) return;
    // Working on a copy of the source keeps its weight; only the transform is replaced.
    ConstraintSource source = constraint->GetSource(0);
    source.sourceTransform = c->mvCamera->transform();
    constraint->SetSource(0, source);
}

} // namespace Morvane
