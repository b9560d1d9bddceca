#include "game/flow/GroundCoverPlanting.h"

#include <algorithm>
#include <memory>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/GroundCover.h"
#include "engine/render/RenderComponents.h"
#include "game/flow/CoverMeshes.h"

namespace Morvane {

namespace {

// Solid things wider than this (the floor, the walls) are the arena itself, not spots to keep clear.
constexpr float MAX_KEEP_OUT = 8.f;

bool FloorArea(engine::GameObject* map, engine::CoverArea& area) {
    bool found = false;
    for (engine::Collider* c : map->GetComponentsInChildren<engine::Collider>()) {
        if (!c->gameObject()->CompareTag("Ground") || c->isTrigger) continue;
        engine::Bounds b = c->bounds();
        engine::Vec2 lo(b.min().x, b.min().z), hi(b.max().x, b.max().z);
        area.min = found ? glm::min(area.min, lo) : lo;
        area.max = found ? glm::max(area.max, hi) : hi;
        area.height = found ? std::max(area.height, b.max().y) : b.max().y;
        found = true;
    }
    return found;
}

void KeepOut(engine::GameObject* map, engine::CoverArea& area) {
    for (engine::Collider* c : map->GetComponentsInChildren<engine::Collider>()) {
        if (c->gameObject()->CompareTag("Ground") || c->isTrigger) continue;
        engine::Vec3 e = c->bounds().extents();
        float r = std::max(e.x, e.z);
        if (r > MAX_KEEP_OUT) continue;
        engine::Vec3 at = c->bounds().center;
        area.keepOut.emplace_back(at.x, at.z, r);
    }
}

} // namespace

void PlantGroundCover(engine::GameObject* map) {
    auto* env = map->GetComponent<engine::Environment>();
    if (!env || env->groundCover.empty()) {
        engine::GroundCover::Clear(map->world());
        return;
    }
    engine::GroundCoverSpec spec;
    engine::CoverArea area;
    if (!engine::Resources::LoadData(env->groundCover.path, spec)) return;
    if (!FloorArea(map, area)) {
        engine::Debug::LogError("Map '" + map->name + "': ground cover '" + env->groundCover.path +
                                "' has no floor to lie on (no collider tagged Ground)");
        return;
    }
    KeepOut(map, area);
    RegisterCoverMeshes();
    auto layer = std::make_shared<engine::GroundCoverLayer>(
        engine::ScatterGroundCover(spec, area, uint32_t(env->groundCoverSeed)));
    layer->owner = env->GetInstanceID();
    engine::GroundCover::Set(map->world(), std::move(layer));
}

} // namespace Morvane
