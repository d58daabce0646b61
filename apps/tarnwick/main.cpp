/*
 * Turns the command line into options and runs the game, or exits with 2 when parsing fails.
 */
#include <cstdio>

#include "game/GameApp.h"

int main(int argc, char** argv) {
    Tarnwick::GameOptions options;
    std::string error;
    if (!Tarnwick::ParseGameOptions({argv + 1, argv + argc}, options, error)) {
        std::fprintf(stderr, "tarnwick: %s\n%s", error.c_str(), Tarnwick::GameUsage().c_str());
        return 2;
    }
    return Tarnwick::RunGame(options);
}
