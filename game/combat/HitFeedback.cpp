#include "game/combat/HitFeedback.h"

#include "engine/assets/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"

namespace Morvane {

void HitFeedback::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("flashWhite", flashWhite);
    v.Field("burst", burst);
    v.Field("burstHeight", burstHeight);
    v.Field("exclude", exclude);
}

void HitFeedback::ShowOn(engine::GameObject* fighter, bool kill) {
    if (!fighter) return;
    auto* fb = fighter->GetComponent<HitFeedback>();
    if (!fb) fb = fighter->AddComponent<HitFeedback>();
    fb->Show(kill);
}

void HitFeedback::Show(bool kill) {
    // The original colours are taken only when no flash is running, so rapid hits never
    // leave a fighter tinted.
    if (!_flashing) {
        _tints.clear();
        engine::Transform* skip = exclude ? exclude->transform() : nullptr;
        for (auto* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>())
            if (!skip || !r->transform()->IsChildOf(skip)) _tints.push_back({r, r->color()});
    }
    for (const Tint& t : _tints) // blended meshes stay as they are
        if (t.renderer && t.color.a >= 1 && (kill || !_flashing))
            t.renderer->SetColor(Flashed(t.color, kill));
    const float now = engine::Time::time();
    _flashUntil = now + FLASH_TIME;
    if (!_flashing) {
        _flashing = true;
        ScheduleRestore(FLASH_TIME);
    }
    if (burst.empty() || now - _lastBurst < BURST_INTERVAL) return;
    _lastBurst = now;
    const engine::Template* t = engine::Resources::LoadTemplate(burst.path);
    if (!t) return;
    engine::Vec3 at = transform()->position() + engine::Vec3(0, burstHeight * transform()->lossyScale().y, 0);
    if (engine::GameObject* fx = engine::InstantiateTemplate(*t, at, engine::Quat(1, 0, 0, 0)))
        engine::Destroy(fx, 1.f);
}

// The flash ends by a timed call rather than a per-frame countdown: every fighter carries
// this component and almost none of them is flashing at any moment. A hit during a flash
// pushes its end back.
void HitFeedback::ScheduleRestore(float delay) {
    InvokeCallback(delay, [this] {
        const float left = _flashUntil - engine::Time::time();
        if (left > 1e-4f) {
            ScheduleRestore(left);
            return;
        }
        _flashing = false;
        Restore();
    });
}

void HitFeedback::Restore() {
    for (auto& t : _tints)
        if (t.renderer) t.renderer->SetColor(t.color);
    _tints.clear();
}

} // namespace Morvane
