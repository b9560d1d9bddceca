#pragma once
// Analytics and attribution: the game reports named events with values. The local
// stand-ins append one JSON line per event, {"event":name,"values":{...},"time":unix seconds},
// to a file in the save folder, flushed at once so a killed process keeps its lines.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void LogEvent(const std::string& name, const nlohmann::json& values) = 0;
    // An event without values.
    void LogEvent(const std::string& name);
    // Consent: while disabled, events are dropped.
    virtual void SetEnabled(bool on) = 0;
    virtual bool enabled() const = 0;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void Start() = 0;
    virtual bool IsReady() const = 0;
    virtual void TrackEvent(const std::string& name, const nlohmann::json& values) = 0;
    // An event without values.
    void TrackEvent(const std::string& name);
};

// An append-only file of JSON lines. A file that cannot be opened is reported once (naming
// it) and the events are then only counted.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::string path);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    void Append(const std::string& event, const nlohmann::json& values);
    const std::string& path() const { return _path; }
    int written() const { return _written; }
    int appended() const { return _appended; }

private:
    std::string _path;
    std::FILE* _file = nullptr;
    bool _failed = false;
    int _written = 0, _appended = 0;
};

class FileAnalyticsService final : public AnalyticsService {
public:
    explicit FileAnalyticsService(const std::string& path) : _file(path) {}
    using AnalyticsService::LogEvent;
    void LogEvent(const std::string& name, const nlohmann::json& values) override;
    void SetEnabled(bool on) override { _enabled = on; }
    bool enabled() const override { return _enabled; }
    const JsonLinesFile& file() const { return _file; }

private:
    JsonLinesFile _file;
    bool _enabled = true;
};

// Events sent before Start are kept and written once it has started, as the phone SDKs do.
class FileAttributionService final : public AttributionService {
public:
    explicit FileAttributionService(const std::string& path);
    ~FileAttributionService() override;
    void Start() override;
    bool IsReady() const override { return _started; }
    using AttributionService::TrackEvent;
    void TrackEvent(const std::string& name, const nlohmann::json& values) override;
    const JsonLinesFile& file() const { return _file; }

private:
    JsonLinesFile _file;
    bool _started = false;
    std::vector<nlohmann::json> _early; // {"event":name,"values":{...}}
};

} // namespace engine
