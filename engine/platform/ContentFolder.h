#pragma once
#include <filesystem>
#include <vector>

namespace Tarnwick {

// Where the game finds its content pack when none is named (--content): a `content` folder next to
// the executable (the build tree links one there), else the installed data folder
// (`<prefix>/share/tarnwick/content`, found from the executable's place, then from the prefix
// the game was built for).
class ContentFolder {
public:
    // The folder holding the running executable; empty when the system cannot tell.
    static std::filesystem::path ExecutableDir();
    // The places looked at, in order.
    static std::vector<std::filesystem::path> Candidates();
    // The first candidate that is a folder; empty when there is none.
    static std::filesystem::path Find();
};

}  // namespace Tarnwick
