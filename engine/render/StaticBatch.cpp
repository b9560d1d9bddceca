/*
 * Start runs one pass over the child renderers that sorts them into groups by material, copies
 * their geometry into one mesh per group in the batch's own space, and then creates a child object
 * to draw each group. Switching a source renderer off keeps it from being drawn twice and also
 * makes a later Merge pass over it. The mesh ids collected on the way are what OnDestroy gives
 * back.
 */
#include "engine/render/StaticBatch.h"

#include <map>
#include <string>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"

namespace engine {

namespace {

// Everything of a material but its colour, which is baked into the merged vertices.
struct MaterialKey {
    std::string texture;
    bool unlit = false;
    float uvScale = 0;
    bool castShadow = false;
    OutlineMode outline = OutlineMode::Auto;
    bool operator<(const MaterialKey& o) const {
        return std::tie(texture, unlit, uvScale, castShadow, outline) <
               std::tie(o.texture, o.unlit, o.uvScale, o.castShadow, o.outline);
    }
};

// Something between the renderer and the batch moves it each frame.
bool Moves(const Transform* t, const Transform* batch) {
    // The walk stops before the batch itself, so an Animator on the batch or above it does not
    // exclude anything.
    for (; t && t != batch; t = t->parent())
        for (const char* type : {"Animator", "Rigidbody"})
            if (t->gameObject()->GetComponentByTypeName(type)) return true;
    return false;
}

struct Group {
    MeshData data;
    Material material;
};

} // namespace

void StaticBatch::Start() {
    Merge();
}

void StaticBatch::Merge() {
    const Mat4 toBatch = glm::inverse(transform()->localToWorldMatrix());
    std::map<MaterialKey, Group> groups;
    for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>()) {
        const Material& m = r->material;
        // The name test keeps a second Merge from folding in the output of the first.
        if (!r->isActiveAndEnabled() || r->gameObject()->name == MERGED || m.color.a < 0.999f ||
            Moves(r->transform(), transform()))
            continue;
        const MeshData* d = Meshes::Data(r->meshId());
        if (!d || d->indices.empty()) continue;
        Group& g = groups[{m.texture.path, m.unlit, m.uvScale, r->castShadow, m.outline}];
        // Vertices from this index on belong to this renderer; starting at 0 would tint the
        // earlier ones again.
        size_t first = g.data.positions.size();
        g.data.Append(*d, toBatch * r->transform()->localToWorldMatrix());
        for (size_t i = first; i < g.data.colors.size(); ++i) {
            Color& c = g.data.colors[i];
            c = Color(c.r * m.color.r, c.g * m.color.g, c.b * m.color.b, c.a);
        }
        g.material = m;
        r->SetEnabled(false);
        _merged.emplace_back(r);
    }
    for (auto& [key, g] : groups) {
        // The count of meshes so far keeps names apart across merges: after a merge that made two,
        // the next name ends in /2.
        std::string name = "StaticBatch/" + gameObject()->name + "/" + std::to_string(GetInstanceID()) + "/" +
                           std::to_string(_meshes.size());
        _meshes.push_back(Meshes::Add(name, std::move(g.data)));
        auto* r = gameObject()->world()->CreateGameObject(MERGED, transform())->AddComponent<MeshRenderer>();
        r->mesh = name;
        r->material = g.material;
        // The tint is already in the vertices, so any other colour here would apply it twice.
        r->material.color = Color::White();
        r->castShadow = key.castShadow;
    }
}

void StaticBatch::OnDestroy() {
    for (MeshId id : _meshes)
        Meshes::Release(id);
    _meshes.clear();
}

} // namespace engine
