#include "game/flow/UI_BossProgress.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/DataManager.h"
#include "game/flow/ResourcesManager.h"
#include "game/services/MvTranslatedText.h"

namespace Morvane {

void UI_BossProgress::Describe(engine::FieldVisitor& v) {
    MVSingleton<UI_BossProgress>::Describe(v);
    v.Field("_levelCount", _levelCount);
    v.Bound("_levelCount", _levelCount, 0, MAX_LEVEL_COUNT); // two objects per point
    v.Field("_slidersContainer", _slidersContainer);
    v.Field("_pointsContainer", _pointsContainer);
    v.Field("_sliderPrefab", _sliderPrefab);
    v.Field("_pointPrefab", _pointPrefab);
    v.Field("_iconPointFill", _iconPointFill);
    v.Field("_iconPointDefault", _iconPointDefault);
    v.Field("_iconBoss", _iconBoss);
}

void UI_BossProgress::Start() {
    MVSingleton<UI_BossProgress>::Start();
    Container();
    Init();
}

// The level may ask to hide the track before the track's own start step has run.
engine::GameObject* UI_BossProgress::Container() {
    // The first child holds the whole track and is remembered after the first successful lookup.
    if (!_container && transform()->childCount() > 0) _container = transform()->GetChild(0)->gameObject();
    return _container.get();
}

void UI_BossProgress::Init() {
    for (int i = 0; i < _levelCount; ++i) {
        // Points and sliders are added in pairs, so index i means the same step in both lists.
        _points.emplace_back(engine::InstantiateTemplate(_pointPrefab.path, _pointsContainer.get()));
        _sliders.emplace_back(engine::InstantiateTemplate(_sliderPrefab.path, _slidersContainer.get()));
    }
    // The last point stands for the boss: it gets the boss icon, and its first child is enlarged
    // and shifted sideways.
    if (!_points.empty() && _points.back()) {
        engine::GameObject* boss = _points.back().get();
        SetPointIcon(boss, _iconBoss);
        if (boss->transform()->childCount() > 0) {
            engine::Transform* mark = boss->transform()->GetChild(0);
            mark->SetLocalScale(mark->localScale() * BOSS_MARK_SCALE);
            mark->SetLocalPosition(mark->localPosition() + engine::Vec3{BOSS_MARK_SHIFT, 0, 0});
        }
    }
    // Has to follow the loop above, since it fills the objects created there.
    ShowLevel();
    if (Game* g = game()) g->onStateChange.AddListener(this, [this](Game::States s) { ShowProgress(s); });
}

int UI_BossProgress::GetLevel() const {
    DataManager* data = dataManager();
    if (!data || _levelCount < 1) return 0;
    // The level's place in the boss cycle, as the level loader counts it (a boss at the last
    // point of each cycle); the bosses already won take no part in it.
    int p = (data->GetLevel() - 1) % _levelCount;
    return p < 0 ? p + _levelCount : p; // a damaged store must not index before the first point
}

engine::Slider* UI_BossProgress::SliderAt(int i) const {
    if (i < 0 || i >= int(_sliders.size()) || !_sliders[size_t(i)]) return nullptr;
    return _sliders[size_t(i)]->GetComponentInChildren<engine::Slider>(true);
}

void UI_BossProgress::SetPointIcon(engine::GameObject* point, const engine::AssetPath& icon) {
    if (!point) return;
    if (engine::Image* img = point->GetComponentInChildren<engine::Image>(true)) img->sprite = icon;
}

engine::AssetPath UI_BossProgress::PointIcon(engine::GameObject* point) {
    engine::Image* img = point ? point->GetComponentInChildren<engine::Image>(true) : nullptr;
    return img ? img->sprite : engine::AssetPath{};
}

void UI_BossProgress::LabelPoints() {
    DataManager* data = dataManager();
    if (!data) return;
    int first = data->GetLevel() - GetLevel();
    for (int i = 0; i < int(_points.size()); ++i) {
        engine::Transform* number =
            _points[size_t(i)] ? _points[size_t(i)]->transform()->Find("Mark/Number") : nullptr;
        auto* text = number ? number->gameObject()->GetComponent<engine::Text>() : nullptr;
        if (!text) continue;
        if (i + 1 < int(_points.size())) {
            text->text = std::to_string(first + i);
            continue;
        }
        // The boss's mark is drawn larger: its name goes under it, at the usual size.
        MvTranslatedText::Show(text, "BOSS");
        if (auto* rt = number->gameObject()->GetComponent<engine::RectTransform>()) {
            rt->sizeDelta = engine::Vec2(120, 40);
            rt->anchoredPosition = engine::Vec2(0, -58);
        }
        text->fontSize = 26;
        text->minFontSize = 24;
    }
}

void UI_BossProgress::ShowLevel() {
    LabelPoints();
    int p = GetLevel();
    for (int i = 0; i < p && i < _levelCount - 1; ++i) {
        if (engine::Slider* s = SliderAt(i)) s->SetValue(1);
        if (i < int(_points.size())) SetPointIcon(_points[size_t(i)].get(), _iconPointFill);
    }
    ResourcesManager* rm = resourcesManager();
    if (rm && rm->ReachMapCount()) gameObject()->SetActive(false);
}

void UI_BossProgress::ClearProgress() {
    for (int i = 0; i < _levelCount; ++i) {
        if (engine::Slider* s = SliderAt(i)) s->SetValue(0);
        // The last point is skipped so that it keeps the boss icon; its slider is still emptied.
        if (i < _levelCount - 1 && i < int(_points.size()))
            SetPointIcon(_points[size_t(i)].get(), _iconPointDefault);
    }
}

void UI_BossProgress::ShowProgress(bool show) {
    // Switches only the container, so the component's own object keeps its active state.
    if (engine::GameObject* c = Container()) c->SetActive(show);
}

void UI_BossProgress::ShowProgress(Game::States state) {
    if (state == Game::States::Win) {
        ShowWinLevel();
        return;
    }
    // Clearing comes first because ShowLevel only fills: when the position drops from 4 to 0, the
    // old marks would otherwise remain.
    ClearProgress();
    ShowLevel();
}

void UI_BossProgress::ShowWinLevel() {
    int p = GetLevel();
    engine::Slider* s = SliderAt(p);
    if (!s) return;
    // Held as a Ref so the completion step can tell whether the point still exists when the
    // animation ends.
    engine::Ref<engine::GameObject> point = p < int(_points.size()) ? _points[size_t(p)] : nullptr;
    engine::tween::Float(
        s, [s] { return s->value(); }, 1.f, WIN_FILL_TIME, [s](float v) { s->SetValue(v); })
        .OnComplete([this, point] {
            // The point is filled only after its slider is full, and a point showing the boss icon
            // is left unchanged.
            if (point && PointIcon(point.get()) != _iconBoss) SetPointIcon(point.get(), _iconPointFill);
        });
}

} // namespace Morvane
