/*
 * Tests the services that write analytics and attribution events to a file, one JSON object per
 * line. Each test logs through a service and then reads the file back with ReadLines to compare
 * names, values and order. The two differ before they start: attribution holds its events until
 * Start, while analytics writes from the beginning.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

#include "../store/TempDir.h"
#include "engine/core/Log.h"
#include "engine/platform/Reporting.h"

using namespace engine;
using nlohmann::json;

namespace {

// A file that does not exist gives an empty list, which the attribution test relies on. A line
// that is not valid JSON throws and fails the test.
std::vector<json> ReadLines(const std::string& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(json::parse(line));
    return out;
}

double Now() {
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

TEST(Analytics, AppendsOneJsonLinePerEventWithItsValues) {
    TempDir dir;
    std::string path = dir.File("analytics.jsonl");
    {
        // The inner scope ends the first service before a second one opens the same file, as a new
        // run of the game would.
        FileAnalyticsService a(path);
        a.LogEvent("mv_level_finished");
        a.LogEvent("mv_5_level_played", {{"level", 5}, {"win", true}, {"score", 12.5}});
        a.SetEnabled(false);
        a.LogEvent("dropped");
        a.SetEnabled(true);
    }
    FileAnalyticsService again(path);                // appends, never truncates
    again.LogEvent("second_run", {{"who", "\xff"}}); // invalid UTF-8 must not throw
    auto lines = ReadLines(path);
    // Two lines from the first service and one from the second; the event logged while disabled
    // was dropped, not kept for later.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "mv_level_finished");
    EXPECT_EQ(lines[0]["values"], json::object());
    EXPECT_EQ(lines[1]["values"], (json{{"level", 5}, {"win", true}, {"score", 12.5}}));
    EXPECT_EQ(lines[2]["event"], "second_run");
    for (auto& l : lines)
        EXPECT_NEAR(l["time"].get<double>(), Now(), 60.0);
}

TEST(Attribution, EventsBeforeStartAreWrittenOnceStarted) {
    TempDir dir;
    std::string path = dir.File("attribution.jsonl");
    FileAttributionService a(path);
    a.TrackEvent("20_launches");
    a.TrackEvent("3_level_reached", {{"n", 3}});
    EXPECT_FALSE(a.IsReady());
    EXPECT_TRUE(ReadLines(path).empty());
    a.Start();
    a.TrackEvent("5_level_reached");
    EXPECT_TRUE(a.IsReady());
    auto lines = ReadLines(path);
    // The two early events come first and in their original order, followed by the one tracked
    // after Start.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "20_launches");
    EXPECT_EQ(lines[1]["values"]["n"], 3);
    EXPECT_EQ(lines[2]["event"], "5_level_reached");
}

TEST(Analytics, UnwritableFileIsReportedOnceByName) {
    Debug::SetPrinting(false);
    Debug::ClearCapture();
    FileAnalyticsService a("/nonexistent-dino-dir/analytics.jsonl");
    a.LogEvent("a");
    a.LogEvent("b");
    EXPECT_EQ(Debug::ErrorCount(), 1);
    EXPECT_TRUE(Debug::Contains("/nonexistent-dino-dir/analytics.jsonl"));
    // Both events count as appended even though neither could be written, so the gap between the
    // counters shows the loss.
    EXPECT_EQ(a.file().appended(), 2);
    EXPECT_EQ(a.file().written(), 0);
    Debug::SetPrinting(true);
}

} // namespace
