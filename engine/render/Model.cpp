/*
 * Turns a flat list of parts into a tree of objects, each with its own MeshRenderer, by looking up
 * every part's parent among the parts already built.
 */
#include "engine/render/Model.h"

#include <map>

#include "engine/render/RenderComponents.h"

namespace engine {

GameObject* AddModelPart(World& world, Transform* parent, const ModelPart& part) {
    GameObject* go = world.CreateGameObject(part.name, parent);
    Transform* t = go->transform();
    t->SetLocalPosition(part.position);
    t->SetLocalEulerAngles(part.euler);
    t->SetLocalScale(part.scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = part.mesh;
    r->SetColor(part.color);
    r->castShadow = part.castShadow;
    return go;
}

GameObject* BuildModel(World& world, const std::string& name, std::span<const ModelPart> parts,
                       Transform* parent) {
    GameObject* root = world.CreateGameObject(name, parent);
    std::map<std::string, Transform*> byName;
    for (const ModelPart& p : parts) {
        auto it = byName.find(p.parent);
        // An empty name, a misspelt one or a part listed later is not found here, so parents must
        // come before their children.
        Transform* under = it == byName.end() ? root->transform() : it->second;
        // A repeated name replaces the earlier entry, so later children attach to the newest part.
        byName[p.name] = AddModelPart(world, under, p)->transform();
    }
    return root;
}

} // namespace engine
