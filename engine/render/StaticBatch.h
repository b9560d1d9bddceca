#pragma once
// StaticBatch: merges the meshes of the still objects below it into one mesh per material
// when it starts, so a grove of fifty trees of eleven shapes costs one draw (and one shadow
// draw) instead of eleven. Merged are the enabled, opaque renderers that no Animator moves;
// their renderers are switched off, and renderers on child objects of the batch draw the
// merged meshes. The objects themselves stay (colliders, obstacles), but must not move once
// merged. The merged meshes are freed when the batch goes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer;

class StaticBatch final : public Component {
public:
    DINO_COMPONENT(StaticBatch, Component)

    // The child objects that draw the merged meshes.
    static constexpr const char* MERGED = "Merged";

    void Start() override;
    void OnDestroy() override;

    // Merges now (Start does it once); again after more objects joined merges those too.
    void Merge();
    // The renderers merged so far, switched off.
    size_t mergedRenderers() const { return _merged.size(); }
    // The meshes made by merging, one per material.
    const std::vector<MeshId>& meshes() const { return _meshes; }

private:
    std::vector<Ref<MeshRenderer>> _merged;
    std::vector<MeshId> _meshes;
};

} // namespace engine
