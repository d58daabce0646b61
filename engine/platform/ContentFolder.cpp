#include "engine/platform/ContentFolder.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace Tarnwick {
namespace fs = std::filesystem;

fs::path ContentFolder::ExecutableDir() {
    // SDL asks the system (/proc/self/exe on Linux, the bundle elsewhere), not argv[0].
    char* base = SDL_GetBasePath();
    if (!base) return {};
    fs::path dir(base);
    SDL_free(base);
    return dir.lexically_normal();
}

std::vector<fs::path> ContentFolder::Candidates() {
    std::vector<fs::path> out;
    if (fs::path exe = ExecutableDir(); !exe.empty()) {
        out.push_back(exe / "content");
        // A relative data folder of the install sits beside the executable's bin folder.
        if (fs::path data = TARNWICK_DATA_SUBDIR; data.is_relative())
            out.push_back((exe / ".." / data / "content").lexically_normal());
    }
    fs::path installed = fs::path(TARNWICK_INSTALL_DATA_DIR) / "content";
    if (std::find(out.begin(), out.end(), installed) == out.end()) out.push_back(installed);
    return out;
}

fs::path ContentFolder::Find() {
    for (const fs::path& p : Candidates()) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) return p;
    }
    return {};
}

}  // namespace Tarnwick
