// The browser's vibration (navigator.vibrate) as a rumble device. Browsers without it
// (every iPhone browser) get no device, so haptics stay silent there.
#include <emscripten/emscripten.h>

#include "engine/platform/HapticsService.h"

namespace engine {

namespace {

class WebVibration final : public RumbleDevice {
public:
    // The motor has one strength: a pulse is as long as the pattern says, however strong.
    bool Rumble(float, float, int milliseconds) override {
        // The block is JavaScript. Browsers refuse (with a console warning) to vibrate before
        // the player has touched the page, so nothing is asked of them until then.
        // clang-format off
        return EM_ASM_INT({
            var active = navigator.userActivation ? navigator.userActivation.hasBeenActive
                                                  : !!(window.dinoforge && dinoforge.touched);
            if (!active) return 0;
            return navigator.vibrate(Math.max(1, $0)) ? 1 : 0;
        }, milliseconds) != 0;
        // clang-format on
    }
    std::string Name() const override { return "navigator.vibrate"; }
};

} // namespace

std::unique_ptr<RumbleDevice> OpenWebVibration() {
    // clang-format off
    bool has = EM_ASM_INT({ return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function'; });
    // clang-format on
    return has ? std::make_unique<WebVibration>() : nullptr;
}

} // namespace engine
