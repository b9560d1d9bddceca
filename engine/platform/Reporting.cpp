/*
 * Appends named events to a file as JSON lines. Both file services write through JsonLinesFile,
 * which opens its file on the first Append. Analytics drops events while disabled, whereas
 * attribution holds them in memory until Start and then writes them in order.
 */
#include "engine/platform/Reporting.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {
double UnixSeconds() {
    using namespace std::chrono;
    // Keeps milliseconds as a fraction: 1500 ms becomes 1.5.
    return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}
} // namespace

void AnalyticsService::LogEvent(const std::string& name) {
    LogEvent(name, nlohmann::json::object());
}

void AttributionService::TrackEvent(const std::string& name) {
    TrackEvent(name, nlohmann::json::object());
}

JsonLinesFile::JsonLinesFile(std::string path) : _path(std::move(path)) {}

JsonLinesFile::~JsonLinesFile() {
    if (_file) std::fclose(_file);
}

void JsonLinesFile::Append(const std::string& event, const nlohmann::json& values) {
    // Counted before anything can fail, so appended minus written is the number of events that did
    // not reach the file.
    ++_appended;
    if (!_file && !_failed) {
        _file = std::fopen(_path.c_str(), "a");
        if (!_file) {
            // Prevents another open attempt, and another error line, on each later event.
            _failed = true;
            Debug::LogError("cannot open '" + _path + "' for events: " + std::strerror(errno));
        }
    }
    if (!_file) return;
    nlohmann::json line{{"event", event},
                        {"values", values.is_null() ? nlohmann::json::object() : values},
                        {"time", UnixSeconds()}};
    // Replace invalid UTF-8 rather than throw: an odd name must never stop the game.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Counts a line only when it was written whole and flushed.
    if (std::fwrite(text.data(), 1, text.size(), _file) == text.size() && std::fflush(_file) == 0) ++_written;
}

void FileAnalyticsService::LogEvent(const std::string& name, const nlohmann::json& values) {
    if (_enabled) _file.Append(name, values);
}

FileAttributionService::FileAttributionService(const std::string& path) : _file(path) {}
FileAttributionService::~FileAttributionService() = default;

void FileAttributionService::Start() {
    // A second Start does nothing.
    if (_started) return;
    _started = true;
    // Append stamps the time of writing, so held events carry the time of Start.
    for (auto& e : _early)
        _file.Append(e["event"].get<std::string>(), e["values"]);
    _early.clear();
}

void FileAttributionService::TrackEvent(const std::string& name, const nlohmann::json& values) {
    if (_started)
        _file.Append(name, values);
    else
        _early.push_back(nlohmann::json{{"event", name}, {"values", values}});
}

} // namespace engine
