#pragma once
// UI_BossProgress: the row of points joined by bar segments that shows how far the user is
// from the next boss (one point per level of a cycle, the last one the boss). Built once at
// start, redrawn on every state change, one more segment animated on a win, hidden during
// boss levels, and switched off for good once the numbered levels are exhausted.
#include <vector>

#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/flow/Game.h"
#include "game/frame/Singletons.h"

namespace Morvane {

class UI_BossProgress : public MVSingleton<UI_BossProgress> {
public:
    DINO_COMPONENT(UI_BossProgress, MVSingleton<UI_BossProgress>)
    void Describe(engine::FieldVisitor& v) override;

    // Seconds for a won segment to fill.
    static constexpr float WIN_FILL_TIME = 1.f;
    // The boss point's marker is bigger and set off to the right.
    static constexpr float BOSS_MARK_SCALE = 2.f;
    static constexpr float BOSS_MARK_SHIFT = 50.f;

    void Start() override;

    void ShowProgress(bool show);
    void ShowProgress(Game::States state);
    static void SetPointIcon(engine::GameObject* point, const engine::AssetPath& icon);

    // Points already passed in the current cycle: (level - 1) modulo the point count.
    int GetLevel() const;
    void ShowLevel();
    // Each point's level number, and the boss's name at the last one.
    void LabelPoints();
    void ShowWinLevel();
    void ClearProgress();
    void Init();

    const std::vector<engine::Ref<engine::GameObject>>& points() const { return _points; }
    const std::vector<engine::Ref<engine::GameObject>>& sliders() const { return _sliders; }
    engine::Slider* SliderAt(int i) const;
    static engine::AssetPath PointIcon(engine::GameObject* point);
    const engine::AssetPath& iconPointFill() const { return _iconPointFill; }
    const engine::AssetPath& iconPointDefault() const { return _iconPointDefault; }
    const engine::AssetPath& iconBoss() const { return _iconBoss; }
    int levelCount() const { return _levelCount; }
    // The most points a track may have: each one instantiates a point and a slider.
    static constexpr int MAX_LEVEL_COUNT = 50;

private:
    engine::GameObject* Container();

    int _levelCount = 5;
    engine::Ref<engine::Transform> _slidersContainer;
    engine::Ref<engine::Transform> _pointsContainer;
    engine::AssetPath _sliderPrefab;
    engine::AssetPath _pointPrefab;
    engine::AssetPath _iconPointFill;
    engine::AssetPath _iconPointDefault;
    engine::AssetPath _iconBoss;
    engine::Ref<engine::GameObject> _container;
    std::vector<engine::Ref<engine::GameObject>> _points;
    std::vector<engine::Ref<engine::GameObject>> _sliders;
};

} // namespace Morvane
