#include "game/combat/SideTint.h"

#include "engine/anim/Animator.h"
#include "engine/render/RenderComponents.h"

namespace Morvane {

void SideTint::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("tint", tint);
}

void SideTint::Awake() {
    MVBehaviour::Awake();
    auto* model = gameObject()->GetComponentInChildren<engine::Animator>(true);
    if (!model) return;
    for (auto* r : model->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        engine::Color c = r->color();
        r->SetColor({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a});
    }
}

} // namespace Morvane
