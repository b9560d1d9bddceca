#include "engine/platform/UrlOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

bool OpenUrl(const std::string& url) {
#ifdef __EMSCRIPTEN__
    // The block is JavaScript.
    // clang-format off
    return EM_ASM_INT({
        var url = UTF8ToString($0);
        if (typeof window === 'undefined') return 0;
        if (window.dinoforge && window.dinoforge.openUrl) return window.dinoforge.openUrl(url) ? 1 : 0;
        return window.open(url, '_blank', 'noopener') ? 1 : 0;
    }, url.c_str()) != 0;
    // clang-format on
#else
    (void)url;
    return false;
#endif
}

} // namespace engine
