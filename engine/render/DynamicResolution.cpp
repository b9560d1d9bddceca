#include "engine/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace engine {

void DynamicResolution::SetRange(float floor, float ceiling) {
    floor = std::max(floor, 0.1f);
    ceiling = std::max(ceiling, floor);
    if (_rangeSet && floor == _floor && ceiling == _ceiling) return;
    bool first = !_rangeSet;
    _rangeSet = true;
    if (ceiling != _ceiling) _waits.clear(); // another screen or setting: old lessons do not apply
    _floor = floor;
    _ceiling = ceiling;
    _ratio = first ? ceiling : std::clamp(_ratio, floor, ceiling);
    StartStretch();
    _roomSeconds = 0.f;
}

void DynamicResolution::StartStretch() {
    _intervals.clear();
    _sumMs = 0.f;
}

float DynamicResolution::WaitBefore(float ratio) const {
    int key = int(std::lround((ratio - _floor) / _settings.step));
    auto it = _waits.find(key);
    return it == _waits.end() ? _settings.upAfterSeconds : it->second;
}

bool DynamicResolution::StepDown() {
    if (_ratio <= _floor) return false;
    int key = int(std::lround((_ratio - _floor) / _settings.step));
    float wait = WaitBefore(_ratio);
    // The first failure keeps the plain wait; each later one doubles it.
    if (_waits.contains(key)) wait = std::min(wait * 2.f, _settings.longestWaitSeconds);
    _waits[key] = wait;
    _ratio = std::max(_floor, _ratio - _settings.step);
    ++_changes;
    return true;
}

bool DynamicResolution::StepUp() {
    if (_ratio >= _ceiling) return false;
    _ratio = std::min(_ceiling, _ratio + _settings.step);
    ++_changes;
    return true;
}

bool DynamicResolution::AddFrame(float intervalMs) {
    if (!(intervalMs > 0.f)) return false;
    if (intervalMs > _settings.pauseMs) {
        StartStretch();
        return false;
    }
    _intervals.push_back(intervalMs);
    _sumMs += intervalMs;
    bool full = int(_intervals.size()) >= _settings.stretch ||
                (int(_intervals.size()) >= _settings.shortestStretch && _sumMs >= _settings.stretchMs);
    if (!full) return false;
    // The median: a lone hitch (a level loading, a collection) is not a slow stretch.
    std::nth_element(_intervals.begin(), _intervals.begin() + long(_intervals.size() / 2), _intervals.end());
    float typical = _intervals[_intervals.size() / 2];
    float seconds = _sumMs / 1000.f;
    StartStretch();
    if (typical > _settings.budgetMs * _settings.longFactor) {
        _roomSeconds = 0.f;
        return StepDown();
    }
    if (typical > _settings.budgetMs * _settings.roomFactor || _ratio >= _ceiling) {
        _roomSeconds = 0.f;
        return false;
    }
    _roomSeconds += seconds;
    float next = std::min(_ceiling, _ratio + _settings.step);
    if (_roomSeconds < WaitBefore(next)) return false;
    _roomSeconds = 0.f;
    return StepUp();
}

} // namespace engine
