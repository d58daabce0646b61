#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Tarnwick {

class FileOps;

// Where the game keeps what it writes: $XDG_DATA_HOME/tarnwick, else ~/.local/share/tarnwick,
// unless overridden (--data-dir). Each engine run keeps its own.
class Platform {
public:
    static std::filesystem::path DefaultDataDir();
    static const std::filesystem::path& DataDir();
    static void SetDataDir(std::filesystem::path dir);

    // Writes bytes to path through a temporary file in the same folder, flushed and synced, then
    // renamed over the old file: a failure leaves the previous file untouched. The temporary
    // name is unique to this process and write (<file>.<pid>-<n>.tmp), so that two writers never
    // truncate each other's file.
    static bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes,
                                std::string* error = nullptr);
    static bool ReadFile(const std::filesystem::path& path, std::string& out);

    // Fault injection for tests: asked before each chunk WriteFileAtomic writes, with the bytes
    // already written; false makes that write fail as on a full disk. Empty: no faults.
    using WriteFault = std::function<bool(const std::filesystem::path& path, size_t written)>;
    static void SetWriteFault(WriteFault fault);

    // The file calls WriteFileAtomic makes, for this engine run (empty: the system's). Tests
    // install one that fails at a chosen call: open, write, sync, close, rename, folder.
    static void SetFileOps(std::shared_ptr<FileOps> ops);
    static FileOps& Files();

    // Makes every later WriteFileAtomic fail with this reason (empty: writes allowed again): a
    // game whose data folder another copy holds plays without saving.
    static void RefuseWrites(std::string reason);

    // Removes the temporary files a crashed writer left in dir (names ending in ".tmp"); only
    // safe while holding the folder's DataDirLock. Returns how many were removed.
    static int RemoveStaleTempFiles(const std::filesystem::path& dir);

    // Has the heap keep memory that is freed (up to tens of megabytes) for the next allocation,
    // instead of handing it back to the system at once: a mesh, list or scene built again
    // would otherwise fault in and zero fresh pages each time. For the whole process; every
    // engine asks it at creation.
    static void KeepFreedMemory();
};

// Holds a folder for one running game: an advisory lock on <dir>/.lock, released when this
// object goes (or the process ends, a crash included).
class DataDirLock {
public:
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    // False when another process holds the folder (or its lock file cannot be made).
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace Tarnwick
