#pragma once
// Compound low-poly models made of primitives, each part a child object with its own
// MeshRenderer, so animation clips can move parts by name. Templates build the same trees
// in data ({"name": "Head", "position": [...], "components": [{"type": "MeshRenderer",
// "mesh": "Sphere", "color": [...]}]}); this is the code path for tools and tests.
#include <span>
#include <string>

#include "engine/core/World.h"

namespace engine {

struct ModelPart {
    std::string name;
    std::string parent; // name of an earlier part, or empty for the model's root
    std::string mesh = "Box";
    Vec3 position{0};
    Vec3 scale{1};
    Vec3 euler{0}; // degrees
    Color color = Color::White();
    bool castShadow = false;
};

// One part under `parent`; returns its object.
GameObject* AddModelPart(World& world, Transform* parent, const ModelPart& part);
// A model root named `name` holding every part (a part whose parent is unknown goes under the root).
GameObject* BuildModel(World& world, const std::string& name, std::span<const ModelPart> parts,
                       Transform* parent = nullptr);

} // namespace engine
