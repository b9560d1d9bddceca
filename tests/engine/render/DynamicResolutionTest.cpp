#include <gtest/gtest.h>

#include <functional>

#include "engine/render/DynamicResolution.h"

using namespace engine;

namespace {

// Runs `seconds` of frames whose interval comes from the current ratio; the seconds spent at
// each ratio are added to `timeAt` when given.
void Play(DynamicResolution& d, float seconds, const std::function<float(float)>& frameMs,
          std::map<float, float>* timeAt = nullptr) {
    float t = 0;
    while (t < seconds * 1000.f) {
        float ms = frameMs(d.ratio());
        if (timeAt) (*timeAt)[d.ratio()] += ms / 1000.f;
        d.AddFrame(ms);
        t += ms;
    }
}

DynamicResolution Ranged(float floor, float ceiling) {
    DynamicResolution d;
    d.SetRange(floor, ceiling);
    return d;
}

} // namespace

TEST(DynamicResolution, LongFramesStepDownToTheFloorAndRoomStepsBackToTheCeiling) {
    struct Case {
        float floor, ceiling, frameMs, seconds, expected;
    };
    const Case cases[] = {
        {1.f, 2.f, 40.f, 10.f, 1.f},     // far too slow: all the way down, and no further
        {1.f, 2.f, 19.f, 10.f, 2.f},     // a little over the frame but within the margin: stays
        {1.f, 3.f, 33.3f, 20.f, 1.f},    // every other refresh (30 fps) from the full density
        {0.75f, 2.f, 50.f, 20.f, 0.75f}, // a desktop zoomed out below one pixel a point
        {1.f, 2.f, 400.f, 30.f, 1.f},    // a few frames a second: each stretch is a few frames
    };
    for (const Case& c : cases) {
        DynamicResolution d = Ranged(c.floor, c.ceiling);
        EXPECT_EQ(d.ratio(), c.ceiling);
        Play(d, c.seconds, [&](float) { return c.frameMs; });
        EXPECT_FLOAT_EQ(d.ratio(), c.expected)
            << c.floor << ".." << c.ceiling << " at " << c.frameMs << " ms";
    }
    // Back up once the frames have room, to the ceiling and no higher.
    DynamicResolution d = Ranged(1.f, 2.f);
    Play(d, 10, [](float) { return 40.f; });
    ASSERT_EQ(d.ratio(), 1.f);
    Play(d, 60, [](float) { return 16.7f; });
    EXPECT_EQ(d.ratio(), 2.f);
}

TEST(DynamicResolution, SettlesBelowARatioThatIsTooSlowInsteadOfSwinging) {
    // A GPU that holds 60 fps up to 1.5 pixels a point and drops to 40 fps above it.
    auto gpu = [](float ratio) { return ratio <= 1.5f ? 16.7f : 25.f; };
    DynamicResolution d = Ranged(1.f, 2.f);
    std::map<float, float> timeAt;
    Play(d, 300, gpu, &timeAt);
    EXPECT_EQ(d.ratio(), 1.5f);
    EXPECT_EQ(timeAt[1.25f] + timeAt[1.f], 0.f) << "stepped below the ratio that holds the frame";
    EXPECT_GT(timeAt[1.5f], 270.f) << "too long at ratios that drop frames: " << timeAt[1.75f];
    // Each failed retry doubles the wait (up to half a minute): about a dozen tries in five
    // minutes, where retrying after every two seconds of room would make a hundred.
    EXPECT_LT(d.changes(), 30);
}

TEST(DynamicResolution, PausesHitchesAndBadIntervalsAreNotSlowFrames) {
    DynamicResolution d = Ranged(1.f, 2.f);
    for (int i = 0; i < 200; ++i) {
        d.AddFrame(i % 10 == 0 ? 3000.f : 16.7f); // the page hidden for three seconds, again and again
        d.AddFrame(i % 7 == 0 ? -5.f : 16.7f);
        d.AddFrame(i % 9 == 0 ? 400.f : 16.7f); // a level loading, a collection
        d.AddFrame(0.f);
    }
    EXPECT_EQ(d.ratio(), 2.f);
    EXPECT_EQ(d.changes(), 0);
}

TEST(DynamicResolution, ANewRangeKeepsTheRatioInsideIt) {
    DynamicResolution d = Ranged(1.f, 3.f);
    Play(d, 3, [](float) { return 40.f; });
    ASSERT_LT(d.ratio(), 3.f);
    ASSERT_GT(d.ratio(), 1.f);
    float before = d.ratio();
    d.SetRange(1.f, 2.f); // "high quality" turned off
    EXPECT_LE(d.ratio(), 2.f);
    EXPECT_EQ(d.ratio(), std::min(before, 2.f));
    d.SetRange(2.5f, 1.f); // a floor above the ceiling: both become the floor
    EXPECT_EQ(d.floor(), 2.5f);
    EXPECT_EQ(d.ceiling(), 2.5f);
    EXPECT_EQ(d.ratio(), 2.5f);
}
