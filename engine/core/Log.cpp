/*
 * Sends each message through Write, which counts errors, prints to stderr if the settings allow
 * it, and stores the line in one shared capture. The print settings leave the capture and the
 * error count untouched. The read mark divides lines already handed out from new ones, so whatever
 * removes lines must move it too.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

namespace {
struct Capture {
    std::vector<LogLine> lines;
    size_t readMark = 0;
    int errors = 0;
    LogLevel printLevel = LogLevel::Log;
    bool printing = true;
};
Capture& State() {
    static Capture c;
    return c;
}
constexpr size_t MAX_LINES = 20000;
} // namespace

void Debug::Log(std::string_view text) {
    Write(LogLevel::Log, text);
}
void Debug::LogWarning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Debug::LogError(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Debug::Write(LogLevel level, std::string_view text) {
    Capture& c = State();
    if (level == LogLevel::Error) ++c.errors;
    if (c.printing && level >= c.printLevel) {
        // Indexed by the numeric value of the level, so the order must match LogLevel.
        static const char* prefixes[] = {"", "warning: ", "error: "};
        // The explicit length is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", prefixes[int(level)], int(text.size()), text.data());
    }
    if (c.lines.size() >= MAX_LINES) {
        // Dropping half at once keeps the costly shift rare. A read mark of 15000 becomes 5000;
        // one of 4000 becomes 0, and the 6000 unread lines dropped never reach TakeNewLines.
        size_t drop = MAX_LINES / 2;
        c.lines.erase(c.lines.begin(), c.lines.begin() + long(drop));
        c.readMark = c.readMark > drop ? c.readMark - drop : 0;
    }
    c.lines.push_back({level, std::string(text)});
}

std::vector<LogLine> Debug::TakeNewLines() {
    Capture& c = State();
    std::vector<LogLine> out(c.lines.begin() + long(c.readMark), c.lines.end());
    c.readMark = c.lines.size();
    return out;
}

const std::vector<LogLine>& Debug::Lines() {
    return State().lines;
}

void Debug::ClearCapture() {
    Capture& c = State();
    c.lines.clear();
    c.readMark = 0;
    c.errors = 0;
}

int Debug::ErrorCount() {
    return State().errors;
}
void Debug::SetPrintLevel(LogLevel level) {
    State().printLevel = level;
}
void Debug::SetPrinting(bool on) {
    State().printing = on;
}

bool Debug::Contains(std::string_view fragment) {
    for (const LogLine& l : State().lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace engine
