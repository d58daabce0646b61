/*
 * Passes each file call straight to the system, without retries, so short writes and errno reach
 * the caller unchanged.
 */
#include "engine/platform/FileOps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace Tarnwick {

bool FileOps::MakeFolders(const std::filesystem::path& dir, std::error_code& ec) {
    ec.clear();
    std::filesystem::create_directories(dir, ec);
    // Tests ec because create_directories also returns false for a folder that already exists,
    // which counts as success here.
    return !ec;
}
int FileOps::Open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t FileOps::Write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}
int FileOps::Sync(int fd) {
    return ::fsync(fd);
}
int FileOps::Close(int fd) {
    return ::close(fd);
}
int FileOps::Rename(const char* from, const char* to) {
    return std::rename(from, to);
}
int FileOps::Unlink(const char* path) {
    return ::unlink(path);
}

FileOps& FileOps::System() {
    // Built on the first call and kept until the process ends.
    static FileOps system;
    return system;
}

}  // namespace Tarnwick
