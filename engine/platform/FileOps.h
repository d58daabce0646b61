#pragma once
#include <sys/types.h>

#include <filesystem>
#include <system_error>

namespace Tarnwick {

// The file system calls through which Platform::WriteFileAtomic writes (saves, preferences,
// caches). Each returns what its system call returns and sets errno the same way. The default
// is the operating system's; a test installs one that fails at a chosen call
// (Platform::SetFileOps).
class FileOps {
public:
    virtual ~FileOps() = default;
    // Makes the folder and its parents; false with `ec` set when it cannot.
    virtual bool MakeFolders(const std::filesystem::path& dir, std::error_code& ec);
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);

    // The operating system's calls, shared by everyone.
    static FileOps& System();
};

}  // namespace Tarnwick
