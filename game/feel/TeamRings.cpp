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

std::vector<engine::GroundMark> TeamRings::Marks(const std::vector<Fighter>& fighters) {
    if (_footprints.size() > MAX_FOOTPRINTS) _footprints.clear();
    std::vector<engine::GroundMark> marks;
    marks.reserve(fighters.size());
    for (const Fighter& f : fighters) {
        if (!f.fighter || !f.model) continue;
        const engine::Vec3 centre = f.model->position();
        const float share = f.kind == Kind::Ally ? ALLY_SHARE : f.kind == Kind::Enemy ? ENEMY_SHARE : 1.f;
        marks.push_back({engine::Vec3(centre.x, f.fighter->position().y, centre.z), Radius(*f.model) * share,
                         f.kind == Kind::Enemy ? ENEMY : OWN});
    }
    return marks;
}

} // namespace Morvane
