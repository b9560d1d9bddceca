#include "engine/store/SaveStatus.h"

#include <cctype>

namespace engine {

namespace {
constexpr SaveProblem ALL[] = {SaveProblem::Full,         SaveProblem::Locked,  SaveProblem::ReadOnly,
                               SaveProblem::NewerVersion, SaveProblem::IoError, SaveProblem::BrowserStorage,
                               SaveProblem::AnotherTab};
}

const char* SaveProblemCode(SaveProblem p) {
    switch (p) {
    case SaveProblem::None:
        return "";
    case SaveProblem::Full:
        return "full";
    case SaveProblem::Locked:
        return "locked";
    case SaveProblem::ReadOnly:
        return "read_only";
    case SaveProblem::NewerVersion:
        return "newer_version";
    case SaveProblem::IoError:
        return "io_error";
    case SaveProblem::BrowserStorage:
        return "browser_storage";
    case SaveProblem::AnotherTab:
        return "another_tab";
    }
    return "";
}

SaveProblem SaveProblemFromCode(const std::string& code) {
    for (SaveProblem p : ALL)
        if (code == SaveProblemCode(p)) return p;
    return SaveProblem::None;
}

std::string SaveProblemNoticeKey(SaveProblem p) {
    std::string key = SaveProblemCode(p);
    if (key.empty()) return key;
    for (char& c : key)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return "SAVE_OFF_" + key;
}

} // namespace engine
