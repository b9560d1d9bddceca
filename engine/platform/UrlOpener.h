#pragma once
// Opens a web page in the platform's browser. In the browser build the page opens it (a new
// tab, or the page itself when the browser blocks the tab); the desktop build has no browser
// to hand it to and returns false.
#include <string>

namespace engine {

bool OpenUrl(const std::string& url);

} // namespace engine
