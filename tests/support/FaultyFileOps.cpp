/*
 * Forwards file calls to FileOps until the planned one comes up, then makes that one go wrong.
 * Each override first settles whether the path or descriptor is watched and only then asks
 * Strikes, which counts the call, so calls on other files do not shift the nth. Open remembers
 * watched descriptors because Write, Sync and Close receive just a number.
 */
#include "support/FaultyFileOps.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace Tarnwick {

FaultyFileOps::FaultyFileOps(Plan plan) : plan_(plan) {}

const char* FaultyFileOps::Name(Call call) {
    switch (call) {
        case Call::MakeFolders: return "make folders";
        case Call::Open: return "open";
        case Call::Write: return "write";
        case Call::Sync: return "sync";
        case Call::Close: return "close";
        case Call::Rename: return "rename";
        case Call::OpenFolder: return "open folder";
        case Call::SyncFolder: return "sync folder";
    }
    return "?";
}

bool FaultyFileOps::Watched(const std::string& path) const {
    if (watched) return watched(path);
    // A match anywhere in the path is enough, so a name such as "a.data.tmp" is watched too.
    return path.find(".data") != std::string::npos;
}

bool FaultyFileOps::Strikes(Call call) {
    // Counting comes before the test and goes on after the fault, so Count also covers later
    // calls. With nth = 2, the first call passes and the second strikes.
    int n = ++counts_[static_cast<int>(call)];
    if (struck_ || call != plan_.call || n != plan_.nth) return false;
    struck_ = true;
    // SIGKILL cannot be caught, so no destructor or cleanup code runs and the files stay as the
    // earlier calls left them.
    if (plan_.fault == Fault::Kill) ::kill(::getpid(), SIGKILL);
    return true;
}

bool FaultyFileOps::MakeFolders(const std::filesystem::path& dir, std::error_code& ec) {
    // Only a folder is given here, so a made-up file name inside it is put to Watched.
    if (Watched(dir.string() + "/.data") && Strikes(Call::MakeFolders)) {
        ec = std::error_code(plan_.error, std::generic_category());
        return false;
    }
    return FileOps::MakeFolders(dir, ec);
}

int FaultyFileOps::Open(const char* path, int flags, mode_t mode) {
    const bool folder = (flags & O_DIRECTORY) != 0;
    // A folder is watched when a watched file could be in it.
    const bool watched = Watched(folder ? std::string(path) + "/.data" : std::string(path));
    if (watched && Strikes(folder ? Call::OpenFolder : Call::Open)) {
        errno = plan_.error;
        return -1;
    }
    int fd = FileOps::Open(path, flags, mode);
    if (fd >= 0 && watched) (folder ? folders_ : files_).insert(fd);
    return fd;
}

ssize_t FaultyFileOps::Write(int fd, const void* data, size_t size) {
    if (!files_.count(fd)) return FileOps::Write(fd, data, size);
    // Checked before Strikes, so writes refused after the disk filled up are not counted.
    if (disk_full_) {
        errno = ENOSPC;
        return -1;
    }
    if (Strikes(Call::Write)) {
        if (plan_.fault == Fault::Error) {
            errno = plan_.error;
            return -1;
        }
        if (plan_.fault == Fault::Nothing) return 0;
        disk_full_ = plan_.fault == Fault::FullDisk;
        // Half is rounded down but is at least one byte: 9 bytes become 4, and 1 stays 1. The
        // bytes are really written, and the caller sees the short count.
        return FileOps::Write(fd, data, std::max<size_t>(1, size / 2));
    }
    return FileOps::Write(fd, data, size);
}

int FaultyFileOps::Sync(int fd) {
    const bool folder = folders_.count(fd) > 0;
    if ((folder || files_.count(fd)) && Strikes(folder ? Call::SyncFolder : Call::Sync)) {
        errno = plan_.error;
        return -1;
    }
    return FileOps::Sync(fd);
}

int FaultyFileOps::Close(int fd) {
    // Forgotten before the close, since the system may give the same number to the next file
    // opened.
    const bool file = files_.erase(fd) > 0;
    folders_.erase(fd);
    // A failed close still releases the descriptor, as on Linux.
    if (file && Strikes(Call::Close)) {
        FileOps::Close(fd);
        // Set after the real close, which could overwrite errno.
        errno = plan_.error;
        return -1;
    }
    return FileOps::Close(fd);
}

int FaultyFileOps::Rename(const char* from, const char* to) {
    // The destination decides, whatever the source is called.
    if (Watched(to) && Strikes(Call::Rename)) {
        errno = plan_.error;
        return -1;
    }
    return FileOps::Rename(from, to);
}

}  // namespace Tarnwick
