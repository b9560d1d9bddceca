#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <sstream>

namespace app {

bool ParseSafeArea(const std::string& text, float out[4]) {
    std::istringstream in(text);
    float v[4];
    for (int i = 0; i < 4; ++i) {
        char comma = ',';
        if (i > 0 && !(in >> comma)) return false;
        if (comma != ',' || !(in >> v[i]) || !std::isfinite(v[i]) || v[i] < 0) return false;
    }
    in >> std::ws;
    if (!in.eof()) return false;
    std::copy(v, v + 4, out);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o, int& exitCode) {
    CLI::App cli{"Dinoforge: assemble a dinosaur from a head, a body and a tail, and fight."};
    cli.add_flag("--headless", o.headless, "run without window or sound, with a fixed frame time");
    cli.add_option("--dt", o.dt, "frame time in seconds when headless (default 1/60)")
        ->check(CLI::Range(1e-4, 1.0));
    cli.add_flag("--fixed-step", o.fixedStep,
                 "windowed too: every frame advances the game by --dt (pictures at exact game times)");
    cli.add_flag("--no-sound", o.noSound, "open no sound device (sounds keep their clocks, unheard)");
    auto* seed = cli.add_option("--seed", o.seed, "seed of the game's random numbers");
    cli.add_option("--data-dir", o.dataDir, "save folder (default: the per-user folder)");
    cli.add_option("--ads", o.ads, "advertising stand-in: real, instant or never")
        ->check(CLI::IsMember({"real", "instant", "never"}));
    cli.add_option("--content", o.content, "content folder");
    cli.add_option("--locale", o.locale, "the device's languages, most preferred first (e.g. ja-JP,en)");
    cli.add_flag("--no-feel", o.noFeel,
                 "no damage numbers, hit-stop, shake or team rings (the game plays the same)");
    cli.add_flag("--driver", o.driver, "read one JSON command per line on stdin, answer one JSON line each");
    cli.add_option("--autoplay", o.autoplay, "let the bot play until N games have ended")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot", o.screenshot, "write a PNG after --frames frames, then quit (windowed)");
    cli.add_option("--frames", o.frames, "frames to run (with --screenshot: before the picture)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--save-blocked", o.saveBlocked,
                   "start with saving off for this reason (browser_storage, another_tab...): the save is "
                   "read, nothing is written");
    auto* width = cli.add_option("--width", o.width, "window width (headless: the screen laid out for)")
                      ->check(CLI::Range(100, 8000));
    auto* height = cli.add_option("--height", o.height, "window height (headless: the screen laid out for)")
                       ->check(CLI::Range(100, 8000));
    std::string safeArea;
    cli.add_option(
           "--safe-area", safeArea,
           "screen parts a notch or home bar covers, in points: TOP,RIGHT,BOTTOM,LEFT (e.g. 47,0,34,0)")
        ->check([](const std::string& text) {
            float v[4];
            return ParseSafeArea(text, v) ? std::string()
                                          : "expected four numbers of points, TOP,RIGHT,BOTTOM,LEFT";
        });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = cli.exit(e);
        return false;
    }
    o.seedGiven = seed->count() > 0;
    o.sizeGiven = width->count() > 0 || height->count() > 0;
    if (!safeArea.empty()) ParseSafeArea(safeArea, o.safeArea);
    return true;
}

} // namespace app
