/*
 * Moves a horizontal row by whole entries and keeps its two buttons in line with the scroll
 * position. A click picks the next step position beyond the current one and starts a tween towards
 * it, while position changes reported by the scroll view reach OnScroll, which shows or hides the
 * buttons. The step size is worked out from the content's child count each time, so filling or
 * clearing the row needs no further bookkeeping.
 */
#include "game/customisation/ScrollLine.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/ui/UiTweens.h"
#include "game/services/GameServices.h"

namespace Morvane {

void ScrollLine::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_scrollRect", _scrollRect);
    v.Field("_content", _content);
    v.Field("_bPrev", _bPrev);
    v.Field("_bNext", _bNext);
}

void ScrollLine::Awake() {
    MVBehaviour::Awake();
    if (_bNext) _bNext->onClick.AddListener(this, [this] { Next(); });
    if (_bPrev) _bPrev->onClick.AddListener(this, [this] { Prev(); });
    if (_scrollRect) _scrollRect->onValueChanged.AddListener(this, [this](engine::Vec2 p) { OnScroll(p); });
    // Hidden until OnScroll first sees the position more than half a step from the start.
    if (_bPrev) _bPrev->gameObject()->SetActive(false);
}

float ScrollLine::ScrollRatio() const {
    const int n = _content ? _content->childCount() : 0;
    // With 7 entries the ratio is 1 / 4, which gives the step positions 0, 0.25, 0.5, 0.75 and 1.
    return n >= 4 ? 1.f / float(n - 3) : 0.f;
}

float ScrollLine::NextTarget(float position, float ratio) {
    // A ratio of 0 would never advance the loop below.
    if (ratio <= 0) return position;
    // Climbs from 0 to the first step more than the slack beyond the position. With a ratio of
    // 0.25, position 0.1 gives 0.25, but 0.245 already counts as resting on 0.25 and gives 0.5.
    float t = 0;
    while (t - STEP_SLACK <= position)
        t += ratio;
    return t;
}

float ScrollLine::PrevTarget(float position, float ratio) {
    if (ratio <= 0) return position;
    // The mirror image, descending from 1: with a ratio of 0.25, position 0.6 gives 0.5, and 0.5
    // itself gives 0.25.
    float t = 1;
    while (t + STEP_SLACK >= position)
        t -= ratio;
    return t;
}

void ScrollLine::Next() {
    PlayStepSound();
    if (_scrollRect) StepTo(NextTarget(_scrollRect->horizontalNormalizedPosition(), ScrollRatio()));
}

void ScrollLine::Prev() {
    PlayStepSound();
    if (_scrollRect) StepTo(PrevTarget(_scrollRect->horizontalNormalizedPosition(), ScrollRatio()));
}

// A row too short to scroll has nowhere to go: the step is dropped.
void ScrollLine::StepTo(float target) {
    if (ScrollRatio() <= 0) return;
    // The tween sets both axes, so the current vertical position is passed along to leave it
    // unchanged.
    const float vertical = _scrollRect->verticalNormalizedPosition();
    engine::tween::NormalizedPosition(_scrollRect.get(), {target, vertical}, STEP_TIME);
}

void ScrollLine::PlayStepSound() {
    services::PlayEffect("SelectChange", 1.f, engine::Random::Range(0.8f, 1.2f),
                         std::to_string(GetInstanceID()), 0.03f);
}

void ScrollLine::OnScroll(engine::Vec2 position) {
    // Half a step of tolerance: with 7 entries it is 0.125, so the previous button shows above
    // 0.125 and the next button hides from 0.875 on.
    const float half = ScrollRatio() / 2;
    if (_bNext) _bNext->gameObject()->SetActive(position.x < 1 - half);
    if (_bPrev) _bPrev->gameObject()->SetActive(position.x > half);
}

void ScrollLine::Clear() {
    if (!_content) return;
    // Detached at once so that the entries added next are counted alone, while the
    // destruction itself waits for the end of the frame as usual.
    while (_content->childCount() > 0) {
        // Detaching is also what lowers the child count and lets the loop end, so the first child
        // is the next entry each time round.
        engine::GameObject* entry = _content->GetChild(0)->gameObject();
        entry->transform()->SetParent(nullptr, false);
        engine::Destroy(entry);
    }
}

engine::GameObject* ScrollLine::AddPrefab(const engine::AssetPath& prefab) {
    if (!_content) return nullptr;
    return engine::InstantiateTemplate(prefab.path, _content.get());
}

void ScrollLine::AddObject(engine::GameObject* obj) {
    if (obj && _content) obj->transform()->SetParent(_content.get(), false);
}

} // namespace Morvane
