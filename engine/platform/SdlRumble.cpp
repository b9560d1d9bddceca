/*
 * Finds a game controller with rumble through SDL and wraps it as a RumbleDevice. The wrapper owns
 * both the open controller and one start of SDL's controller subsystem, and gives both back when
 * destroyed.
 */
#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/HapticsService.h"

namespace engine {

namespace {

class SdlRumbleDevice final : public RumbleDevice {
public:
    explicit SdlRumbleDevice(SDL_GameController* pad) : _pad(pad) {}
    ~SdlRumbleDevice() override {
        // The controller must be closed while its subsystem is still running.
        SDL_GameControllerClose(_pad);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool Rumble(float low, float high, int milliseconds) override {
        // Scales 0..1 to SDL's 16-bit range, so 0.5 gives 32767. Clamping first keeps the cast in
        // range.
        auto level = [](float v) { return Uint16(SDL_clamp(v, 0.f, 1.f) * 0xffff); };
        return SDL_GameControllerRumble(_pad, level(low), level(high), Uint32(milliseconds)) == 0;
    }
    std::string Name() const override {
        const char* n = SDL_GameControllerName(_pad);
        return n ? n : "game controller";
    }

private:
    SDL_GameController* _pad;
};

} // namespace

std::unique_ptr<RumbleDevice> OpenSdlRumbleDevice() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Debug::LogWarning(std::string("[Haptics] no game controller support: ") + SDL_GetError());
        return nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* pad = SDL_GameControllerOpen(i);
        if (!pad) continue;
        if (SDL_GameControllerHasRumble(pad)) return std::make_unique<SdlRumbleDevice>(pad);
        // Opened only to test for rumble, so it is released before the next one is tried.
        SDL_GameControllerClose(pad);
    }
    // Balances the successful init above, as no device took it over.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return nullptr;
}

} // namespace engine
