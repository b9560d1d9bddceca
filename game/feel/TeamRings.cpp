#include "game/feel/TeamRings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponents.h"

namespace Morvane {

namespace {
constexpr float ROOM = 1.15f;          // the ring a little outside the body
constexpr size_t MAX_FOOTPRINTS = 512; // models remembered before the list starts over
} // namespace

float TeamRings::Measure(const engine::Transform& model) {
    // The bounds' corners of every part, on the ground plane of the model's own facing.
    const engine::Mat4 toModel = glm::inverse(model.localToWorldMatrix());
    float halfWidth = 0, halfLength = 0;
    for (engine::MeshRenderer* r : model.gameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
        const engine::MeshData* data = engine::Meshes::Data(r->meshId());
        if (!data) continue;
        const engine::Mat4 m = toModel * r->transform()->localToWorldMatrix();
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vec3 c((corner & 1) ? data->boundsMax.x : data->boundsMin.x,
                                 (corner & 2) ? data->boundsMax.y : data->boundsMin.y,
                                 (corner & 4) ? data->boundsMax.z : data->boundsMin.z);
            const engine::Vec3 p(m * engine::Vec4(c, 1));
            halfWidth = std::max(halfWidth, std::abs(p.x));
            halfLength = std::max(halfLength, std::abs(p.z));
        }
    }
    return 0.5f * (halfWidth + halfLength) * ROOM * model.lossyScale().x;
}

float TeamRings::Radius(const engine::Transform& model) {
    const float scale = model.lossyScale().x;
    Footprint& f = _footprints[model.GetInstanceID()];
    if (f.scale != scale) f = {scale, Measure(model)};
    return std::max(f.radius, MIN_RADIUS * scale);
}

float TeamRings::TurnOf(engine::Vec3 forward) {
    // An unturned mark points its chevron toward -z; turning by a about +y takes -z to
    // (-sin a, 0, -cos a).
    if (forward.x * forward.x + forward.z * forward.z < 1e-8f) return 0;
    return glm::degrees(std::atan2(-forward.x, -forward.z));
}

std::vector<engine::GroundMark> TeamRings::Marks(const std::vector<Fighter>& fighters, float clock) {
    if (_footprints.size() > MAX_FOOTPRINTS) _footprints.clear();
    std::vector<engine::GroundMark> marks;
    marks.reserve(fighters.size());
    const float breath = 1 + BREATH * std::sin(clock * 6.2831853f / BREATH_TIME);
    for (const Fighter& f : fighters) {
        if (!f.fighter || !f.model) continue;
        const engine::Vec3 centre = f.model->position();
        const bool own = f.kind != Kind::Enemy;
        const float share = f.kind == Kind::Ally ? ALLY_SHARE : f.kind == Kind::Enemy ? ENEMY_SHARE : 1.f;
        engine::GroundMark m{engine::Vec3(centre.x, f.fighter->position().y, centre.z),
                             Radius(*f.model) * share * (own ? breath : 1.f), own ? OWN : ENEMY};
        m.pointer = own;
        m.turn = own ? TurnOf(f.model->forward()) : 0;
        marks.push_back(m);
    }
    return marks;
}

} // namespace Morvane
