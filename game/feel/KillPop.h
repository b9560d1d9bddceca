#pragma once
// KillPop: what a kill shows. The fallen body punches (a stretch, a squash, back to its size),
// a bright shockwave runs out over the ground from its feet, and when the kill counts a "+1"
// pops over the body and flies to the kill counter, which bumps as it lands. All of it runs on
// real time and only moves pictures: the body's model (never the body the game moves), ground
// marks (no scene object) and a small pool of texts made once with the layer.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/GroundMarks.h"

namespace engine {
class Camera;
class GameObject;
class Text;
class Transform;
class World;
} // namespace engine

namespace Morvane {

class KillPop {
public:
    static constexpr int TOKEN_POOL = 6;
    static constexpr float PUNCH_LIFE = 0.32f; // real seconds of the body's punch
    static constexpr float WAVE_LIFE = 0.45f;  // real seconds of the shockwave
    static constexpr float TOKEN_HOLD = 0.12f; // real seconds the "+1" hangs over the body
    static constexpr float TOKEN_FLY = 0.55f;  // real seconds from there to the counter
    static constexpr float TOKEN_TIME = TOKEN_HOLD + TOKEN_FLY;
    static constexpr float BUMP_LIFE = 0.3f; // real seconds of the counter's bump
    static constexpr engine::Color WAVE{1.f, 0.84f, 0.36f, 1.f};

    // The "+1" texts, made once under `parent`.
    void Make(engine::World& world, engine::Transform* parent);
    // A fighter fell: `model` is its picture, `feet` where it stands, `size` its ring's radius
    // (metres); `counted` when the kill counter counts it.
    void Fell(engine::Transform* model, engine::Vec3 feet, float size, bool counted);
    // Something the user won landed at `feet` (a boss's reward): a shockwave of `size` ring
    // radii there, and the kill counter bumps.
    void Landed(engine::Vec3 feet, float size);
    // One frame: the punches, waves, tokens and the bump. `counter` is the kill counter's
    // object (null when the game screen has none).
    void Step(float dt, engine::Camera* camera, engine::Transform* counter);
    // The shockwaves for this frame's ground marks.
    void AddWaves(std::vector<engine::GroundMark>& marks) const;
    // Drops every running pop, putting the pictures back as they were.
    void Reset();

    // For tests and the driver.
    int tokensFlying() const;
    int wavesShown() const { return int(_waves.size()); }
    int bumps() const { return _bumps; } // counter bumps begun since the start
    float counterScale() const;          // the counter's size now (1 at rest)

private:
    struct Punch {
        engine::Ref<engine::Transform> model;
        engine::Vec3 scale{1};
        float age = 0;
    };
    struct Wave {
        engine::Vec3 at{0};
        float size = 1, age = 0;
    };
    struct Token {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Text> text;
        engine::Vec3 from{0};
        float age = TOKEN_TIME;
    };
    void StepPunches(float dt);
    void StepTokens(float dt, engine::Camera* camera, engine::Transform* counter);
    void StepBump(float dt, engine::Transform* counter);
    void StartBump(engine::Transform* counter);
    void EndBump();

    std::vector<Punch> _punches;
    std::vector<Wave> _waves;
    std::vector<Token> _tokens;
    engine::Ref<engine::Transform> _bumped; // the counter while it bumps
    engine::Vec3 _bumpedScale{1};
    float _bumpAge = BUMP_LIFE;
    bool _bumpAsked = false; // a landing asked for a bump this frame
    int _bumps = 0;
};

} // namespace Morvane
