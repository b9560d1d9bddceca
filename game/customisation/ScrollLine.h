#pragma once
// ScrollLine: a horizontal row of entries in a scroll view, built for three entries in view
// at once, with previous and next buttons that move it by one entry and hide themselves at
// the row's ends.
#include "engine/core/Transform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class ScrollLine : public MVBehaviour {
public:
    DINO_COMPONENT(ScrollLine, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // How long a step takes to scroll.
    static constexpr float STEP_TIME = 0.2f;
    // A position this close to a step position counts as resting on it.
    static constexpr float STEP_SLACK = 0.01f;

    void Awake() override;

    void Next();
    void Prev();
    void OnScroll(engine::Vec2 position);
    // One entry's share of the horizontal position: 1 / (n - 3) with n entries, 0 for n < 4.
    float ScrollRatio() const;
    // The positions Next and Prev aim for from `position` (itself when there is no step).
    static float NextTarget(float position, float ratio);
    static float PrevTarget(float position, float ratio);

    void Clear();
    engine::GameObject* AddPrefab(const engine::AssetPath& prefab);
    void AddObject(engine::GameObject* obj);

    engine::Transform* content() const { return _content.get(); }
    engine::ScrollRect* scrollRect() const { return _scrollRect.get(); }

private:
    void StepTo(float target);
    void PlayStepSound();

    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::Transform> _content;
    engine::Ref<engine::Button> _bPrev;
    engine::Ref<engine::Button> _bNext;
};

} // namespace Morvane
