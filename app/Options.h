#pragma once
// The game binary's command line.
#include <string>

namespace app {

struct Options {
    bool headless = false;
    double dt = 1.0 / 60.0;
    bool fixedStep = false;       // windowed too: every frame advances the game by dt
    bool noSound = false;         // no sound device: the game's sounds run on their clocks, unheard
    bool noFeel = false;          // no feedback layer (damage numbers, hit-stop, shake): the same game
    bool noGroundCover = false;   // no ground cover drawn: the same game
    std::string privacyPage;      // replaces the configured privacy policy address when set
    bool soundAfterTouch = false; // the device opens on the player's first touch (the browser)
    unsigned long long seed = 0;
    bool seedGiven = false;
    std::string dataDir; // the save folder; empty = the platform's per-user folder
    // Saving starts off for this reason ("browser_storage", ...: the page could not read its
    // storage); the stored save is read but nothing is written until the page allows it.
    std::string saveBlocked;
    std::string ads;     // real | instant | never; empty = the configuration's
    std::string content; // the content folder
    std::string locale;  // comma-separated language tags standing in for the device's ("ja-JP,en")
    bool driver = false;
    int autoplay = 0;
    std::string screenshot;
    int frames = 0; // with --screenshot: frames before the picture; else a frame limit
    int width = 540, height = 1170;
    bool sizeGiven = false; // --width or --height given: headless runs lay out for that screen too
    // The parts of the screen a notch or home bar covers, in screen points: top, right, bottom, left.
    float safeArea[4] = {0, 0, 0, 0};
};

// "TOP,RIGHT,BOTTOM,LEFT" (points, none negative) into out; false on anything else.
bool ParseSafeArea(const std::string& text, float out[4]);

// Parses argv; returns false (after printing help or an error) when the game should not run.
bool ParseOptions(int argc, char** argv, Options& out, int& exitCode);

} // namespace app
