#pragma once
// Pivot: an attachment point inside a body template. The point's parent holds, as its first
// child, the body's own default piece for that point, hidden while a chosen part is there.
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class Pivot : public MVBehaviour {
public:
    DINO_COMPONENT(Pivot, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // Not the order of PartType: here the tail comes before the body.
    enum class TypePivot { HEAD = 0, TAIL = 1, BODY = 2, NONE = 3 };
    static const char* PivotName(TypePivot t);

    TypePivot currentPivot = TypePivot::NONE;
};

} // namespace Morvane
