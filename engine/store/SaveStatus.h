#pragma once
// Whether the save is being written, and when not, why: the game shows the player a notice
// for every reason but None, and saving resumes by itself once the reason is gone.
#include <string>

namespace engine {

enum class SaveProblem {
    None,
    Full,           // no space or no free file entries left on the device
    Locked,         // another program holds the save
    ReadOnly,       // the folder or the file cannot be written
    NewerVersion,   // written by a newer version of the game: read, never written
    IoError,        // the device failed a read or a write
    BrowserStorage, // the page's storage failed (set by the page)
    AnotherTab,     // another tab of the game writes the save (set by the page)
};

// "full", "locked", ... as the page and the driver name them ("" for None).
const char* SaveProblemCode(SaveProblem p);
// The problem of a code, None for an unknown one.
SaveProblem SaveProblemFromCode(const std::string& code);
// The translation key of the notice ("SAVE_OFF_FULL", ...; "" for None).
std::string SaveProblemNoticeKey(SaveProblem p);

struct SaveStatus {
    bool saving = true; // writes reach the save
    SaveProblem problem = SaveProblem::None;
    std::string detail;    // the system's own words, for the log and the driver
    int pending = 0;       // writes kept in memory until the save can be written
    bool readOnly = false; // opened only to read (a newer version's save)
    int retryMs = 0;       // the pause before the next attempt (it doubles after each failure)
};

} // namespace engine
