#pragma once
// Facing behaviours. LookAtConstraint turns its object, after every frame's updates, toward
// the weighted centre of its sources; LookAtPlayer hands a constraint's first source to the
// game camera, so a life bar or a sign keeps facing the screen.
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

struct ConstraintSource {
    engine::Ref<engine::Transform> sourceTransform;
    float weight = 1;
    void Describe(engine::FieldVisitor& v);
};

class LookAtConstraint : public MVBehaviour {
public:
    DINO_COMPONENT(LookAtConstraint, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void LateUpdate() override;

    int sourceCount() const { return int(sources.size()); }
    ConstraintSource GetSource(int index) const;
    // An index outside the list changes nothing.
    void SetSource(int index, const ConstraintSource& source);

    bool constraintActive = true;
    std::vector<ConstraintSource> sources;
};

class LookAtPlayer : public MVBehaviour {
public:
    DINO_COMPONENT(LookAtPlayer, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

private:
    engine::Ref<LookAtConstraint> lookAtConstraintHp;
};

} // namespace Morvane
