#include "engine/render/Effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
constexpr float GRAVITY = 9.81f;
constexpr float PI = 3.14159265358979f;
} // namespace

// Each system draws from its own generator, seeded by its identity, so effects never shift
// the gameplay random sequence and a replay looks the same.
float ParticleSystem::NextFloat() {
    if (_rng == 0) _rng = 0x9E3779B97F4A7C15ull ^ uint64_t(GetInstanceID()) * 0xBF58476D1CE4E5B9ull;
    _rng ^= _rng << 13;
    _rng ^= _rng >> 7;
    _rng ^= _rng << 17;
    return float(_rng >> 40) / float(1u << 24);
}

Vec3 ParticleSystem::EmitDirection() {
    if (shape == ParticleShape::Sphere) {
        float z = NextFloat() * 2 - 1, a = NextFloat() * 2 * PI, r = std::sqrt(std::max(0.f, 1 - z * z));
        return {r * std::cos(a), z, r * std::sin(a)};
    }
    // Cone around the object's up axis, uniform over the cap.
    float maxA = glm::radians(glm::clamp(coneAngle, 0.f, 90.f));
    float cosA = 1 - NextFloat() * (1 - std::cos(maxA)), sinA = std::sqrt(std::max(0.f, 1 - cosA * cosA));
    float phi = NextFloat() * 2 * PI;
    Vec3 local(sinA * std::cos(phi), cosA, sinA * std::sin(phi));
    return transform() ? transform()->rotation() * local : local;
}

int ParticleSystem::Room() const {
    return std::max(0, std::min(maxParticles, MAX_PARTICLES) - int(_particles.size()));
}

void ParticleSystem::EmitOne() {
    if (Room() <= 0) return;
    Particle p;
    Vec3 dir = EmitDirection();
    Vec3 origin = transform() ? transform()->position() : Vec3(0);
    p.position = origin + dir * shapeRadius * NextFloat();
    p.velocity = dir * startSpeed;
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    _particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0, n = std::min(count, Room()); i < n; ++i)
        EmitOne();
}

void ParticleSystem::Play() {
    if (!_emitting) {
        _time = 0;
        _rateCarry = 0;
        _firstStep = true;
    }
    _playing = _emitting = true;
}

void ParticleSystem::Stop(bool clear) {
    _emitting = false;
    _playing = false;
    if (clear) _particles.clear();
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    return Color::Lerp(startColor, endColor, Clamp01(p.age / p.lifetime));
}

float ParticleSystem::SizeAt(const Particle& p) const {
    float t = Clamp01(p.age / p.lifetime);
    return p.size * (1 + (endSizeMultiplier - 1) * t);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

namespace {
float g_presentationScale = 1;
} // namespace

void ParticleSystem::SetPresentationScale(float scale) {
    g_presentationScale = std::max(0.f, scale);
}

float ParticleSystem::presentationScale() {
    return g_presentationScale;
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime() * g_presentationScale);
}

// Bursts and rate emission due in the cycle interval [from, to) ([from, to] on the first step,
// so a burst at 0 goes off on the frame Play was called).
void ParticleSystem::EmitDue(float from, float to) {
    for (const ParticleBurst& b : bursts) {
        bool due = _firstStep ? (b.time >= from && b.time <= to) : (b.time > from && b.time <= to);
        if (due) Emit(b.count);
    }
    // Never more owed than a system can hold (a rate of 1e30 must not overflow the count).
    float owed = _rateCarry + std::max(0.f, rateOverTime) * (to - from);
    _rateCarry = owed >= 0 ? std::min(owed, float(MAX_PARTICLES)) : 0;
    int n = int(_rateCarry);
    _rateCarry -= float(n);
    Emit(n);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return; // paused game: nothing ages, nothing is born
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity.y -= GRAVITY * gravityModifier * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!_emitting) {
        if (_playing) _playing = !_particles.empty(); // a finished cycle plays until its last particle dies
        return;
    }
    float cycle = std::max(duration, 1e-3f);
    float remaining = dt;
    // Emission walks the cycle, wrapping for looping systems (a long frame can span cycles).
    for (int guard = 0; guard < 16; ++guard) {
        float step = std::min(remaining, cycle - _time);
        EmitDue(_time, _time + step);
        _firstStep = false;
        _time += step;
        remaining -= step;
        if (_time < cycle) break;
        if (!looping) {
            _emitting = false;
            break;
        }
        _time = 0;
        _firstStep = true;
        if (remaining <= 0) break;
    }
    if (!_emitting && !looping) _playing = !_particles.empty();
}

float TrailRenderer::AgeFraction(const TrailPoint& p) const {
    if (time <= 0) return 1;
    return Clamp01((Time::time() - p.time) / time);
}

void TrailRenderer::Record(float now) {
    std::erase_if(_points, [&](const TrailPoint& p) { return now - p.time >= time; });
    if (!emitting || !transform()) return;
    Vec3 pos = transform()->position();
    if (!_points.empty() && Distance(_points.back().position, pos) < 1e-6f) {
        _points.back().time = now; // standing still: the head stays fresh, the rest ages out
        return;
    }
    if (_points.size() >= 2 && Distance(_points[_points.size() - 2].position, pos) < minVertexDistance) {
        _points.back() = {pos, now}; // the head follows the object until it moved far enough
        return;
    }
    _points.push_back({pos, now});
    if (_points.size() > MAX_POINTS) _points.erase(_points.begin());
}

void TrailRenderer::LateUpdate() {
    Record(Time::time());
}

} // namespace engine
