#pragma once
// Debug log with levels. Every line goes to stderr and to an in-memory capture that
// tests and the driver read.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Log = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines since the last call (the driver's "log" command).
    static std::vector<LogLine> TakeNewLines();
    // Every captured line (bounded; the oldest are dropped past the cap).
    static const std::vector<LogLine>& Lines();
    static void ClearCapture();
    static int ErrorCount();
    // Lines below this level are captured but not printed (tests keep stderr quiet).
    static void SetPrintLevel(LogLevel level);
    static void SetPrinting(bool on);
    static bool Contains(std::string_view fragment);
};

} // namespace engine
