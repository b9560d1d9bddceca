#pragma once
// What the page tells the game at boot: the viewport's size, the save folder and the query
// flags (?seed=N, ?ads=real|instant|never, ?driver=1).
#include "app/Options.h"

namespace app::web {

// The folder the page mounts on IndexedDB (web/pre.js mounts the same path).
inline constexpr const char* SAVE_DIR = "/save";
// Where the packaged content lies in the page's file system.
inline constexpr const char* CONTENT_DIR = "/content";

Options OptionsFromPage();
bool DriverWanted();

} // namespace app::web
