#pragma once
// Particle systems and trails. Both simulate in game time inside the world's frame, with
// or without a window, so gameplay can rely on isPlaying and particle counts headless; the
// renderer only draws what they hold.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
};

struct ParticleBurst {
    float time = 0; // seconds into the cycle
    int count = 10;
    void Describe(FieldVisitor& v);
};

enum class ParticleShape { Sphere, Cone };

class ParticleSystem final : public Component {
public:
    DINO_COMPONENT(ParticleSystem, Component)
    // The most particles one system holds, and one burst emits, whatever its fields say (ten
    // times the largest effect the game ships).
    static constexpr int MAX_PARTICLES = 2000;
    void Describe(FieldVisitor& v) override;

    float duration = 1; // one emission cycle, seconds
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 1;
    float startSpeed = 5;
    float startSize = 0.5f;
    float endSizeMultiplier = 1; // size at the end of a particle's life, times startSize
    Color startColor = Color::White();
    Color endColor = Color::White(); // colour over life: startColor to endColor
    float gravityModifier = 0;       // times 9.81 m/s^2, downward
    float rateOverTime = 10;         // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 0.2f;
    float coneAngle = 25; // degrees from the object's up axis
    int maxParticles = 500;
    bool glow = false; // drawn additively with a soft halo sprite (fire, magic, sparks)
    // Drawn over the whole scene, through what stands in front (no depth test): the core of a
    // burst that must read through props and other effects' dust.
    bool onTop = false;

    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { _particles.clear(); }
    void Emit(int count);

    // Emitting, or (once a non-looping cycle ended) still holding live particles.
    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _emitting; }
    float time() const { return _time; }
    int particleCount() const { return int(_particles.size()); }
    const std::vector<Particle>& particles() const { return _particles; }
    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

    // Advances the simulation (the world calls it through Update with game time, times the
    // presentation scale).
    void Simulate(float dt);
    // Slows (below 1) or stops (0) every particle effect, for a hit-stop or a slow-motion
    // look; effects are pictures only, so the game is not touched.
    static void SetPresentationScale(float scale);
    static float presentationScale();
    void Awake() override;
    void Update() override;
    void OnEnable() override { RenderRegistry::Enlist(this); }
    void OnDisable() override { RenderRegistry::Leave(this); }

private:
    float NextFloat();
    Vec3 EmitDirection();
    void EmitOne();
    void EmitDue(float from, float to);
    int Room() const;

    std::vector<Particle> _particles;
    float _time = 0;
    float _rateCarry = 0;
    bool _playing = false;
    bool _emitting = false;
    bool _firstStep = false;
    uint64_t _rng = 0;
};

struct TrailPoint {
    Vec3 position{0};
    float time = 0; // game time when recorded
};

// A ribbon behind the moving object, fading from start to end over `time` seconds.
class TrailRenderer final : public Component {
public:
    DINO_COMPONENT(TrailRenderer, Component)
    static constexpr float MAX_TIME = 10;      // seconds a point may live
    static constexpr size_t MAX_POINTS = 1024; // the oldest go first past this
    void Describe(FieldVisitor& v) override;

    float time = 0.5f; // how long a point lives
    float startWidth = 0.5f;
    float endWidth = 0;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;
    bool glow = false; // drawn additively

    void Clear() { _points.clear(); }
    const std::vector<TrailPoint>& points() const { return _points; } // oldest first
    // 0 at the head (newest), 1 at the tail end of life.
    float AgeFraction(const TrailPoint& p) const;

    void Record(float now);
    void LateUpdate() override;
    void OnEnable() override {
        _points.clear();
        RenderRegistry::Enlist(this);
    }
    void OnDisable() override { RenderRegistry::Leave(this); }

private:
    std::vector<TrailPoint> _points;
};

} // namespace engine
