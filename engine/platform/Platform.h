#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace Tarnwick {

// Where the game keeps what it writes: $XDG_DATA_HOME/tarnwick, else ~/.local/share/tarnwick,
// unless overridden (--data-dir). Each engine run keeps its own.
class Platform {
public:
    static std::filesystem::path DefaultDataDir();
    static const std::filesystem::path& DataDir();
    static void SetDataDir(std::filesystem::path dir);

    // Writes bytes to path through a temporary file in the same folder, flushed and synced, then
    // renamed over the old file: a failure leaves the previous file untouched.
    static bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes,
                                std::string* error = nullptr);
    static bool ReadFile(const std::filesystem::path& path, std::string& out);

    // Fault injection for tests: asked before each chunk WriteFileAtomic writes, with the bytes
    // already written; false makes that write fail as on a full disk. Empty: no faults.
    using WriteFault = std::function<bool(const std::filesystem::path& path, size_t written)>;
    static void SetWriteFault(WriteFault fault);
};

}  // namespace Tarnwick
