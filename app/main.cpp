/*
 * Parses the command line and, unless that ends the run, plays the game.
 */
#include "app/GameApp.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    app::Options options;
    int exitCode = 0;
    if (!app::ParseOptions(argc, argv, options, exitCode)) return exitCode;
    app::GameApp game(options);
    return game.Run();
}
