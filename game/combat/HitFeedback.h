#pragma once
// HitFeedback: what a fighter shows when it is hit: its meshes flash white for a moment (a
// white added over their colours) and a small burst of particles pops at its chest. Fighters add it to
// themselves; hits that come every physics step (a burning area) show at most one burst per BURST_INTERVAL.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace engine {
class MeshRenderer;
}

namespace Morvane {

class HitFeedback final : public MVBehaviour {
public:
    DINO_COMPONENT(HitFeedback, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float FLASH_TIME = 0.12f;
    static constexpr float BURST_INTERVAL = 0.15f;

    // The share of white added over the meshes while the flash lasts.
    float flashWhite = 0.75f;
    // The white of the blow that kills: the body goes white before it falls.
    static constexpr float KILL_WHITE = 1.6f;
    engine::AssetPath burst{"Effects/HitBurst"};
    float burstHeight = 1.5f;
    // A part of the fighter that never flashes (its life bar).
    engine::Ref<engine::GameObject> exclude;

    // `kill`: the blow that kills, a brighter flash.
    void Show(bool kill = false);
    // A mesh's colour while it flashes.
    engine::Color Flashed(const engine::Color& c, bool kill = false) const {
        return {c.r, c.g, c.b, c.a + (kill ? KILL_WHITE : flashWhite)};
    }
    bool IsFlashing() const { return _flashing; }

    // The feedback of a fighter's object, added on first use.
    static void ShowOn(engine::GameObject* fighter, bool kill = false);

private:
    void Restore();
    void ScheduleRestore(float delay);

    struct Tint {
        engine::Ref<engine::MeshRenderer> renderer;
        engine::Color color;
    };
    std::vector<Tint> _tints;
    bool _flashing = false;
    float _flashUntil = 0; // game time at which the running flash ends
    float _lastBurst = -1000;
};

} // namespace Morvane
