#include "game/feel/KillPop.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Morvane {

namespace {

constexpr float PI = 3.14159265f;
// The punch: how far the body stretches up at once, and how its swing dies away.
constexpr float PUNCH_STRETCH = 0.32f;
constexpr float PUNCH_SWINGS = 3.f; // half swings over its life
// The shockwave's radius over its life, in the fallen body's ring radii.
constexpr float WAVE_FROM = 0.5f, WAVE_TO = 2.6f;
// The token: its size, the height it starts over the feet, its pop and its arc.
constexpr int TOKEN_SIZE = 124;
constexpr float TOKEN_ABOVE = 1.1f; // metres
constexpr float TOKEN_POP_TIME = 0.12f, TOKEN_POP = 0.7f;
constexpr float TOKEN_ARC = 0.06f; // a share of the screen's height
constexpr float TOKEN_END = 0.55f; // its size when it reaches the counter
constexpr engine::Color TOKEN_FACE{1.f, 0.87f, 0.29f, 1.f};
constexpr engine::Color TOKEN_EDGE{0.25f, 0.12f, 0.02f, 1.f};
// The counter's bump at its largest.
constexpr float BUMP = 0.35f;

float EaseOut(float t) {
    t = std::clamp(t, 0.f, 1.f);
    return 1 - (1 - t) * (1 - t);
}

} // namespace

void KillPop::Make(engine::World& world, engine::Transform* parent) {
    if (!_tokens.empty()) return;
    _tokens.resize(TOKEN_POOL);
    for (Token& t : _tokens) {
        t.object = world.CreateGameObject("KillToken", parent);
        t.object->AddComponent<engine::RectTransform>()->sizeDelta = {300, 160};
        auto* text = t.object->AddComponent<engine::Text>();
        text->text = "+1"; // a number, like the damage numbers: the same in every language
        text->fontSize = TOKEN_SIZE;
        text->bold = true;
        text->wrap = false;
        text->raycastTarget = false;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->color = TOKEN_FACE;
        text->outlineColor = TOKEN_EDGE;
        text->outlineWidth = 8;
        text->shadowColor = {0, 0, 0, 0.45f};
        t.text = text;
        t.object->SetActive(false);
    }
}

void KillPop::Fell(engine::Transform* model, engine::Vec3 feet, float size, bool counted) {
    if (model) {
        // A body punched again keeps the size it had before the first punch.
        auto same = [model](const Punch& p) { return p.model.get() == model; };
        if (std::none_of(_punches.begin(), _punches.end(), same))
            _punches.push_back({model, model->localScale(), 0});
    }
    _waves.push_back({feet, size, 0});
    if (!counted || _tokens.empty()) return;
    Token* free = nullptr;
    for (Token& t : _tokens)
        if (!free && t.age >= TOKEN_TIME) free = &t;
    if (!free)
        free = &*std::max_element(_tokens.begin(), _tokens.end(),
                                  [](const Token& a, const Token& b) { return a.age < b.age; });
    free->from = feet + engine::Vec3(0, TOKEN_ABOVE, 0);
    free->age = 0;
}

void KillPop::Landed(engine::Vec3 feet, float size) {
    _waves.push_back({feet, size, 0});
    _bumpAsked = true;
}

void KillPop::Step(float dt, engine::Camera* camera, engine::Transform* counter) {
    if (std::exchange(_bumpAsked, false) && counter) StartBump(counter);
    StepPunches(dt);
    for (Wave& w : _waves)
        w.age += dt;
    std::erase_if(_waves, [](const Wave& w) { return w.age >= WAVE_LIFE; });
    StepTokens(dt, camera, counter);
    StepBump(dt, counter);
}

void KillPop::StepPunches(float dt) {
    for (Punch& p : _punches) {
        p.age += dt;
        engine::Transform* m = p.model.get();
        if (!m) continue;
        const float u = std::min(p.age / PUNCH_LIFE, 1.f);
        // Up at once, then a squash, a smaller stretch, and still; the volume about kept.
        const float swing = PUNCH_STRETCH * (1 - u) * (1 - u) * std::cos(PUNCH_SWINGS * PI * u);
        const float up = 1 + swing, across = 1 - 0.5f * swing;
        m->SetLocalScale(u >= 1 ? p.scale : p.scale * engine::Vec3(across, up, across));
    }
    std::erase_if(_punches, [](const Punch& p) { return p.age >= PUNCH_LIFE || !p.model; });
}

void KillPop::StepTokens(float dt, engine::Camera* camera, engine::Transform* counter) {
    const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
    for (Token& t : _tokens) {
        if (t.age >= TOKEN_TIME) continue;
        t.age += dt;
        engine::GameObject* go = t.object.get();
        if (!go) continue;
        const engine::Vec3 p = camera ? camera->WorldToScreenPoint(t.from, w, h) : engine::Vec3(-1);
        auto* rt = go->GetComponent<engine::RectTransform>();
        auto* goal = counter ? counter->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
        const bool landed = t.age >= TOKEN_TIME;
        if (landed && goal) StartBump(counter);
        go->SetActive(!landed && p.z > 0 && rt);
        if (!go->activeSelf()) continue;
        // Pixels from the top (the camera) to pixels from the bottom (the canvas).
        const engine::Vec2 from(p.x, h - p.y);
        const engine::Vec2 to = goal ? goal->ScreenPosition() : from;
        const float fly = EaseOut(std::max(0.f, t.age - TOKEN_HOLD) / TOKEN_FLY);
        const float ease = fly * fly;
        engine::Vec2 at = glm::mix(from, to, ease);
        at.y += TOKEN_ARC * h * 4 * ease * (1 - ease);
        rt->SetScreenPosition(at);
        const float pop = t.age < TOKEN_POP_TIME ? 1 + TOKEN_POP * (1 - t.age / TOKEN_POP_TIME) : 1.f;
        const float scale = pop * (1 - (1 - TOKEN_END) * ease);
        go->transform()->SetLocalScale(engine::Vec3(scale, scale, 1));
    }
}

void KillPop::StartBump(engine::Transform* counter) {
    if (_bumped.get() != counter) EndBump();
    if (_bumpAge >= BUMP_LIFE) _bumpedScale = counter->localScale();
    _bumped = counter;
    _bumpAge = 0;
    ++_bumps;
}

void KillPop::StepBump(float dt, engine::Transform* counter) {
    engine::Transform* c = _bumped.get();
    if (!c || _bumpAge >= BUMP_LIFE) return;
    if (c != counter) {
        EndBump();
        return;
    }
    _bumpAge += dt;
    if (_bumpAge >= BUMP_LIFE) {
        EndBump();
        return;
    }
    // Up quickly, a small dip under its size, back.
    const float u = _bumpAge / BUMP_LIFE;
    const float s = 1 + BUMP * (1 - u) * std::sin(2 * PI * u);
    c->SetLocalScale(_bumpedScale * engine::Vec3(s, s, 1));
}

void KillPop::EndBump() {
    if (engine::Transform* c = _bumped.get()) c->SetLocalScale(_bumpedScale);
    _bumpAge = BUMP_LIFE;
    _bumped = nullptr;
}

void KillPop::AddWaves(std::vector<engine::GroundMark>& marks) const {
    for (const Wave& w : _waves) {
        const float u = w.age / WAVE_LIFE;
        engine::Color c = WAVE;
        c.a = 1 - u * u;
        marks.push_back({w.at, w.size * (WAVE_FROM + (WAVE_TO - WAVE_FROM) * EaseOut(u)), c});
    }
}

void KillPop::Reset() {
    for (Punch& p : _punches)
        if (p.model) p.model->SetLocalScale(p.scale);
    _punches.clear();
    _waves.clear();
    for (Token& t : _tokens) {
        t.age = TOKEN_TIME;
        if (t.object) t.object->SetActive(false);
    }
    EndBump();
    _bumpAsked = false;
}

int KillPop::tokensFlying() const {
    return int(std::count_if(_tokens.begin(), _tokens.end(), [](const Token& t) {
        return t.age < TOKEN_TIME && t.object && t.object->activeSelf();
    }));
}

float KillPop::counterScale() const {
    const engine::Transform* c = _bumped.get();
    return c && _bumpAge < BUMP_LIFE ? c->localScale().x / std::max(_bumpedScale.x, 1e-6f) : 1.f;
}

} // namespace Morvane
