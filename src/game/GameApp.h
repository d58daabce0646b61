#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tarnwick {

// Command line of the `tarnwick` executable.
struct GameOptions {
    std::string content_dir;                     // a folder or a .zip pack; empty: ContentFolder::Find()
    std::vector<std::string> content_overrides;  // a second and later --content, mounted over it
    std::string data_dir;
    std::string scene;  // empty: the project's first scene
    std::optional<uint64_t> seed;
    bool headless = false;
    int frames = -1;  // < 0: run until quit
    bool verbose = false;
    bool check_content = false;
    std::string schema_dir;  // --content-schema DIR
    std::string screenshot;  // --screenshot FILE.png
    std::string script;      // --script FILE
    bool stats = false;      // --stats
    bool watch = false;      // --watch
    std::string dump_state;  // --dump-state FILE: the player record as JSON at exit
    int width = 1280, height = 720;  // --size WxH: the window (or offscreen picture) in pixels
    // --safe-area L,T,R,B: pixels a phone's notch and rounded corners take from each edge.
    int safe_left = 0, safe_top = 0, safe_right = 0, safe_bottom = 0;
    bool help = false;
};

// Parses argv; returns false with a message on a bad command line.
bool ParseGameOptions(const std::vector<std::string>& args, GameOptions& out, std::string& error);
std::string GameUsage();

class PlayerCharacter;
class PlayerData;
// "day 3, 07:45": the player's day and time of day, minutes rounded down.
std::string DayClockText(const PlayerData& pdata);

// "Health 93.50/100, Hunger 40.00/100": the character's attributes with their maxima.
std::string AttributesText(const PlayerCharacter& character);
// Writes the player record as JSON (the format of `tarnwick-save dump`) with the scene and
// the character's position as a save would store them; false with a message on failure.
bool DumpState(const std::string& file);

// Runs the game (or one of its content tools) and returns the process exit code.
int RunGame(const GameOptions& options);

}  // namespace Tarnwick
