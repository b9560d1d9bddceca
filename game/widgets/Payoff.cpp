#include "game/widgets/Payoff.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "game/combat/Player.h"
#include "game/services/GameServices.h"

namespace Morvane {

namespace {
// The scraps' own numbers: the game's seeded generator stays untouched by the show.
float Next(unsigned& seed) {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
}
float Between(unsigned& seed, float a, float b) {
    return a + (b - a) * Next(seed);
}

constexpr engine::Color PAPER[] = {{1.f, 0.83f, 0.28f, 1},   {0.30f, 0.78f, 0.42f, 1},
                                   {0.26f, 0.62f, 0.96f, 1}, {0.94f, 0.33f, 0.31f, 1},
                                   {0.72f, 0.45f, 0.92f, 1}, {1.f, 1.f, 1.f, 1}};
constexpr float GRAVITY = 900; // canvas units per second squared
} // namespace

void Confetti::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("count", count);
    v.Bound("count", count, 0, 400);
    v.Field("life", life);
}

void Confetti::OnEnable() {
    MVBehaviour::OnEnable();
    Clear();
    auto* area = gameObject()->GetComponent<engine::RectTransform>();
    engine::World* world = engine::World::Current();
    if (!area || !world) return;
    engine::EnsureLaidOut(area);
    const engine::UiRect r = area->rect();
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = world->CreateGameObject("Scrap", transform());
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->sizeDelta = engine::Vec2(Between(_seed, 22, 34), Between(_seed, 34, 52));
        auto* img = go->AddComponent<engine::Image>();
        img->color = PAPER[i % std::size(PAPER)];
        img->raycastTarget = false;
        Scrap s;
        s.go = go;
        s.pos = engine::Vec2(Between(_seed, r.x, r.x + r.w), r.y + r.h + Between(_seed, 20, r.h * 0.5f));
        s.vel = engine::Vec2(Between(_seed, -160, 160), Between(_seed, -500, -150));
        s.spin = Between(_seed, -540, 540);
        s.sway = Between(_seed, 0, 6.28f);
        rt->anchoredPosition = s.pos;
        rt->anchorMin = rt->anchorMax = engine::Vec2(0.5f);
        _scraps.push_back(s);
    }
}

void Confetti::OnDisable() {
    Clear();
    MVBehaviour::OnDisable();
}

void Confetti::Clear() {
    for (Scrap& s : _scraps)
        if (s.go) engine::Destroy(s.go.get());
    _scraps.clear();
}

void Confetti::Update() {
    MVBehaviour::Update();
    float dt = std::min(engine::Time::unscaledDeltaTime(), 0.1f);
    for (Scrap& s : _scraps) {
        s.age += dt;
        // Paper falls fast at first, then drifts: the air holds it back.
        s.vel.y = std::max(s.vel.y - GRAVITY * dt, -520.f);
        s.vel.x *= 1 - 0.8f * dt;
        s.pos += (s.vel + engine::Vec2(std::sin(s.age * 4 + s.sway) * 90, 0)) * dt;
        s.angle += s.spin * dt;
        if (!s.go) continue;
        if (auto* rt = s.go->GetComponent<engine::RectTransform>()) rt->anchoredPosition = s.pos;
        s.go->transform()->SetLocalRotation(engine::Quat(engine::Vec3(0, 0, glm::radians(s.angle))));
        if (auto* img = s.go->GetComponent<engine::Image>())
            img->color.a = std::clamp((life - s.age) / 0.6f, 0.f, 1.f);
    }
    auto gone = [&](const Scrap& s) {
        if (s.age < life && s.go) return false;
        if (s.go) engine::Destroy(s.go.get());
        return true;
    };
    std::erase_if(_scraps, gone);
}

int WinStars::StarsFor(float healthKept) {
    return healthKept >= 0.75f ? 3 : healthKept >= 0.4f ? 2 : 1;
}

void WinStars::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("full", full);
    v.Field("empty", empty);
    v.Field("step", step);
}

void WinStars::OnEnable() {
    MVBehaviour::OnEnable();
    float kept = 1;
    if (Player* p = PLAYER.get(); p && p->MaxHp() > 0)
        kept = std::clamp(p->CurrentHp() / p->MaxHp(), 0.f, 1.f);
    _stars = StarsFor(kept);
    for (int i = 0; i < 3; ++i) {
        engine::Transform* star = transform()->Find("Star" + std::to_string(i + 1));
        if (!star) continue;
        auto* img = star->gameObject()->GetComponent<engine::Image>();
        bool earned = i < _stars;
        if (img) img->sprite = earned ? full : empty;
        engine::Transform* t = star;
        t->SetLocalScale(engine::Vec3(earned ? 0.f : 1.f));
        if (!earned) continue;
        engine::tween::Scale(t, 1.f, 0.45f)
            .SetEase(engine::Ease::OutBack, 2.2f)
            .SetDelay(0.3f + step * float(i))
            .SetUpdate(true)
            .OnStart([i] { services::PlayEffect("Pickup", 1.f, 1.f + 0.12f * float(i)); });
    }
}

void WinShine::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("rays", rays);
    v.Field("band", band);
    v.Field("turnSpeed", turnSpeed);
    v.Field("sweepDelay", sweepDelay);
    v.Field("sweepEvery", sweepEvery);
    v.Bound("sweepEvery", sweepEvery, 0.1f, 60.f);
    v.Field("sweepTime", sweepTime);
    v.Bound("sweepTime", sweepTime, 0.05f, 10.f);
    v.Field("reach", reach);
    v.Field("slant", slant);
}

void WinShine::OnEnable() {
    MVBehaviour::OnEnable();
    _age = 0;
    Place();
}

void WinShine::Update() {
    MVBehaviour::Update();
    _age += std::min(engine::Time::unscaledDeltaTime(), 0.1f);
    Place();
}

float WinShine::sweep() const {
    const float t = _age - sweepDelay;
    if (t < 0) return -1;
    const float phase = std::fmod(t, std::max(sweepEvery, sweepTime)) / sweepTime;
    return phase <= 1 ? phase : -1.f;
}

void WinShine::Place() {
    if (rays) rays->SetLocalRotation(engine::Quat(engine::Vec3(0, 0, glm::radians(-turnSpeed * _age))));
    if (!band) return;
    const float s = sweep();
    band->gameObject()->SetActive(s >= 0);
    if (s < 0) return;
    // Eased, so the band flashes through the middle and lingers at the edges.
    const float eased = s * s * (3 - 2 * s);
    band->anchoredPosition.x = -reach + 2 * reach * eased;
    band->transform()->SetLocalRotation(engine::Quat(engine::Vec3(0, 0, glm::radians(-slant))));
}

} // namespace Morvane
