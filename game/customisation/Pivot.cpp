/*
 * Exposes an attachment point's kind to field visitors and names it, falling back to NONE for
 * values outside the table.
 */
#include "game/customisation/Pivot.h"

namespace Morvane {

namespace {
// Indexed by the value of TypePivot, so both must keep the same order.
constexpr const char* TYPE_PIVOT_NAMES[] = {"HEAD", "TAIL", "BODY", "NONE"};
}

void Pivot::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("currentPivot", currentPivot, engine::EnumNames{TYPE_PIVOT_NAMES});
}

const char* Pivot::PivotName(TypePivot t) {
    const int i = int(t);
    return i >= 0 && i < 4 ? TYPE_PIVOT_NAMES[i] : "NONE";
}

} // namespace Morvane
