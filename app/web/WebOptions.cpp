#include "app/web/WebOptions.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

namespace app::web {

namespace {

// The value of ?name=... in the page's address (at most 255 bytes), empty when absent.
std::string QueryValue(const char* name) {
    char value[256] = {};
    // The block is JavaScript.
    // clang-format off
    int length = EM_ASM_INT({
        var v = new URLSearchParams(location.search).get(UTF8ToString($0));
        if (v === null) return 0;
        stringToUTF8(v, $1, $2);
        return lengthBytesUTF8(v);
    }, name, value, int(sizeof value));
    // clang-format on
    return length > 0 ? std::string(value) : std::string();
}

// Module.dinoforgeSaveBlock: the reason the page keeps saving off from the start ("" when none).
std::string SaveBlockedByPage() {
    char value[64] = {};
    // clang-format off
    int length = EM_ASM_INT({
        var v = Module.dinoforgeSaveBlock;
        if (typeof v !== 'string' || !v) return 0;
        stringToUTF8(v, $0, $1);
        return lengthBytesUTF8(v);
    }, value, int(sizeof value));
    // clang-format on
    return length > 0 ? std::string(value) : std::string();
}

// navigator.languages, comma-separated (at most 255 bytes).
std::string BrowserLanguages() {
    char value[256] = {};
    // clang-format off
    int length = EM_ASM_INT({
        var v = (navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""]).join(",");
        stringToUTF8(v, $0, $1);
        return lengthBytesUTF8(v);
    }, value, int(sizeof value));
    // clang-format on
    return length > 0 ? std::string(value) : std::string();
}

} // namespace

Options OptionsFromPage() {
    Options o;
    o.content = CONTENT_DIR;
    o.dataDir = SAVE_DIR;
    // The canvas fills the viewport (CSS pixels; the window is high-DPI).
    o.width = EM_ASM_INT({ return Math.max(1, window.innerWidth | 0); });
    o.height = EM_ASM_INT({ return Math.max(1, window.innerHeight | 0); });
    std::string seed = QueryValue("seed");
    if (!seed.empty()) {
        char* end = nullptr;
        unsigned long long n = std::strtoull(seed.c_str(), &end, 10);
        if (end && *end == '\0') {
            o.seed = n;
            o.seedGiven = true;
        }
    }
    o.ads = QueryValue("ads");
    o.noSound = QueryValue("sound") == "0";
    o.privacyPage = "privacy.html"; // the site's own page, which works offline too
    o.soundAfterTouch = true;       // browsers let sound start only after a touch
    o.fixedStep = QueryValue("fixed-step") == "1";
    o.saveBlocked = SaveBlockedByPage();
    o.locale = QueryValue("lang");
    if (o.locale.empty()) o.locale = BrowserLanguages();
    return o;
}

bool DriverWanted() {
    return QueryValue("driver") == "1";
}

} // namespace app::web
