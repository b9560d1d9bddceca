#pragma once
// Steps of the game that benchmarks play without a driver (desktop and browser): reaching
// a level through the home screen's buttons, and filling the level with a crowd.
#include <string>

namespace app {

class GameApp;

namespace scenario {

// The game's state name ("Home", "Playing", "Win", ...).
std::string State();
// Runs frames until the state is `state` (at most maxFrames); true when it was reached.
bool FramesUntil(GameApp& game, const std::string& state, int maxFrames);
// Taps the active widget of that name; false when none is active.
bool Tap(GameApp& game, const char* name);
// From the home screen into a level (declining a bonus offer first when one shows).
bool StartPlaying(GameApp& game);

struct Crowd {
    int dinos = 0;
    int humans = 0;
};
// n computer dinosaurs (two thirds raptors, a third hatchlings) and n/10 humans at random
// places in the current level (the same places in every run: the places are seeded); the
// user's dinosaur stays in the fight but cannot die.
Crowd SpawnCrowd(GameApp& game, int n);

} // namespace scenario
} // namespace app
