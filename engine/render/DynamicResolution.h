#pragma once
// Dynamic resolution: picks how many pixels per layout point the 3D scene is drawn at, from
// the intervals between displayed frames. A stretch of frames (the median of its intervals)
// that runs long steps the ratio down (never below the floor); stretches with room to spare
// step it back up (never above the ceiling). A ratio that turned out too slow is retried only after a wait
// that doubles each time it fails again, so the scale settles instead of swinging.
#include <map>
#include <vector>

namespace engine {

class DynamicResolution {
public:
    struct Settings {
        float budgetMs = 1000.f / 60.f; // the frame the game aims for
        float longFactor = 1.2f;        // a stretch whose median is over budget x this runs long
        float roomFactor = 1.08f;       // ... and at most budget x this has room
        int stretch = 20;               // frames per decision, or fewer when they take longer:
        float stretchMs = 500.f;        // a stretch ends after this much time
        int shortestStretch = 5;        // of at least this many frames
        float step = 0.25f;             // of the ratio, per change
        float upAfterSeconds = 2.f;     // of room before the first step up to a ratio
        float longestWaitSeconds = 32.f;
        float pauseMs = 1000.f; // a longer interval is a pause (hidden page, loading), not slowness
    };

    DynamicResolution() = default;
    explicit DynamicResolution(const Settings& settings) : _settings(settings) {}

    // The ratios allowed; the current one is kept inside them (it starts at the ceiling).
    void SetRange(float floor, float ceiling);
    // One displayed frame's interval in ms; true when the ratio changed.
    bool AddFrame(float intervalMs);

    float ratio() const { return _ratio; }
    float floor() const { return _floor; }
    float ceiling() const { return _ceiling; }
    // Changes so far (inspection and tests).
    int changes() const { return _changes; }

private:
    void StartStretch();
    bool StepDown();
    bool StepUp();
    float WaitBefore(float ratio) const;

    Settings _settings;
    float _floor = 1.f, _ceiling = 1.f, _ratio = 1.f;
    bool _rangeSet = false;
    std::vector<float> _intervals; // of the stretch under way
    float _sumMs = 0.f;
    float _roomSeconds = 0.f;
    int _changes = 0;
    // Per ratio (in steps above the floor): how long to wait before trying it again.
    std::map<int, float> _waits;
};

} // namespace engine
