#include "game/combat/HitFeedback.h"

#include "engine/assets/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"

namespace Morvane {

void HitFeedback::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("flashColor", flashColor);
    v.Field("burst", burst);
    v.Field("burstHeight", burstHeight);
    v.Field("exclude", exclude);
}

void HitFeedback::ShowOn(engine::GameObject* fighter) {
    if (!fighter) return;
    auto* fb = fighter->GetComponent<HitFeedback>();
    if (!fb) fb = fighter->AddComponent<HitFeedback>();
    fb->Show();
}

void HitFeedback::Show() {
    // The original colours are taken only when no flash is running, so rapid hits never
    // leave a fighter tinted.
    if (_flashLeft <= 0) {
        _tints.clear();
        engine::Transform* skip = exclude ? exclude->transform() : nullptr;
        for (auto* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
            if (skip && r->transform()->IsChildOf(skip)) continue;
            _tints.push_back({r, r->color()});
            r->SetColor(flashColor);
        }
    }
    _flashLeft = FLASH_TIME;
    const float now = engine::Time::time();
    if (burst.empty() || now - _lastBurst < BURST_INTERVAL) return;
    _lastBurst = now;
    const engine::Template* t = engine::Resources::LoadTemplate(burst.path);
    if (!t) return;
    engine::Vec3 at = transform()->position() + engine::Vec3(0, burstHeight * transform()->lossyScale().y, 0);
    if (engine::GameObject* fx = engine::InstantiateTemplate(*t, at, engine::Quat(1, 0, 0, 0)))
        engine::Destroy(fx, 1.f);
}

void HitFeedback::Update() {
    MVBehaviour::Update();
    if (_flashLeft <= 0) return;
    _flashLeft -= engine::Time::deltaTime();
    if (_flashLeft <= 0) Restore();
}

void HitFeedback::Restore() {
    for (auto& t : _tints)
        if (t.renderer) t.renderer->SetColor(t.color);
    _tints.clear();
}

} // namespace Morvane
