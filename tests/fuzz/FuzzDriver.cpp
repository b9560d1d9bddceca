// Any lines as driver commands on a running game: every line gets an answer, none crashes.
// Commands that end the run (quit) or write files (screenshot) are left out, and steps are
// kept short so one input stays a fraction of a second.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "BootedGame.h"
#include "app/Driver.h"

namespace {
bool Runnable(const std::string& line) {
    nlohmann::json cmd = nlohmann::json::parse(line, nullptr, false);
    if (!cmd.is_object() || !cmd.contains("cmd") || !cmd["cmd"].is_string())
        return true; // bad lines must be answered
    const std::string name = cmd["cmd"].get<std::string>();
    if (name == "quit" || name == "screenshot") return false;
    if (name == "step" && cmd.contains("frames") && cmd["frames"].is_number() &&
        cmd["frames"].get<double>() > 5)
        return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static app::Driver driver(fuzz::BootedGame());
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (int n = 0; n < 16 && std::getline(in, line); ++n) {
        if (!Runnable(line)) continue;
        // Every answer is one line of JSON that says whether the command was done.
        nlohmann::json answer = nlohmann::json::parse(driver.HandleLine(line), nullptr, false);
        if (!answer.is_object() || !answer.contains("ok")) __builtin_trap();
    }
    engine::Debug::ClearCapture();
    return 0;
}
