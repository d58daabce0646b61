#include "engine/platform/Platform.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/platform/FileOps.h"

namespace Tarnwick {
namespace fs = std::filesystem;

namespace {
// The data folder, the refusal of writes and the injected write fault of one engine run (a
// service of the Engine).
struct PlatformState {
    fs::path data_dir = Platform::DefaultDataDir();
    std::string refusal;
    Platform::WriteFault write_fault;
    std::shared_ptr<FileOps> file_ops;
};
PlatformState& State() {
    return Engine::CurrentService<PlatformState>();
}

Platform::WriteFault& WriteFaultSlot() {
    return State().write_fault;
}
// Written in chunks, so that an injected fault can strike in the middle of a file.
constexpr size_t kWriteChunk = 64 * 1024;

std::string& RefusalSlot() {
    return State().refusal;
}

fs::path& DataDirSlot() {
    return State().data_dir;
}
}  // namespace

fs::path Platform::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "tarnwick";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/tarnwick";
    return fs::current_path() / "tarnwick-data";
}

const fs::path& Platform::DataDir() {
    return DataDirSlot();
}
void Platform::SetDataDir(fs::path dir) {
    DataDirSlot() = std::move(dir);
}

void Platform::RefuseWrites(std::string reason) {
    RefusalSlot() = std::move(reason);
}

void Platform::SetWriteFault(WriteFault fault) {
    WriteFaultSlot() = std::move(fault);
}

void Platform::SetFileOps(std::shared_ptr<FileOps> ops) {
    State().file_ops = std::move(ops);
}

FileOps& Platform::Files() {
    auto& ops = State().file_ops;
    return ops ? *ops : FileOps::System();
}

bool Platform::WriteFileAtomic(const fs::path& path, const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + " " + path.string() + ": " + std::strerror(errno);
        return false;
    };
    if (!RefusalSlot().empty()) {
        if (error) *error = path.string() + ": " + RefusalSlot();
        return false;
    }
    FileOps& files = Files();
    if (path.has_parent_path()) {
        std::error_code ec;
        if (!files.MakeFolders(path.parent_path(), ec)) {
            if (error) *error = "cannot make the folder of " + path.string() + ": " + ec.message();
            return false;
        }
    }
    static std::atomic<unsigned> serial{0};
    fs::path tmp = path;
    tmp += std::string(".") + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
    // Every way out after the temporary file exists removes it, keeping errno for the message.
    auto drop_tmp = [&](bool close_fd, int fd) {
        int saved = errno;
        if (close_fd) files.Close(fd);
        files.Unlink(tmp.c_str());
        errno = saved;
    };
    // O_EXCL: a name left by another writer is never reused or truncated.
    int fd = files.Open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
    size_t written = 0;
    while (written < bytes.size()) {
        size_t chunk = std::min(kWriteChunk, bytes.size() - written);
        ssize_t n = -1;
        if (WriteFaultSlot() && !WriteFaultSlot()(path, written)) {
            errno = ENOSPC;
        } else {
            n = files.Write(fd, bytes.data() + written, chunk);
            // Nothing written for a non-empty chunk would repeat for ever: taken as a full disk.
            if (n == 0) {
                n = -1;
                errno = ENOSPC;
            }
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            drop_tmp(true, fd);
            return fail("cannot write");
        }
        written += static_cast<size_t>(n);
    }
    if (files.Sync(fd) != 0) {
        drop_tmp(true, fd);
        return fail("cannot sync");
    }
    if (files.Close(fd) != 0) {
        drop_tmp(false, fd);
        return fail("cannot close");
    }
    if (files.Rename(tmp.c_str(), path.c_str()) != 0) {
        drop_tmp(false, fd);
        return fail("cannot replace");
    }
    // Makes the rename itself durable. A folder that cannot be opened or does not take a sync
    // (some file systems) is let be; an I/O error means the new name may not survive a crash.
    if (path.has_parent_path()) {
        int dfd = files.Open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (dfd >= 0) {
            int synced = files.Sync(dfd);
            int saved = errno;
            files.Close(dfd);
            errno = saved;
            if (synced != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS)
                return fail("cannot sync the folder of");
        }
    }
    return true;
}

int Platform::RemoveStaleTempFiles(const fs::path& dir) {
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".tmp" || !it->is_regular_file(ec)) continue;
        if (fs::remove(p, ec)) ++removed;
    }
    return removed;
}

DataDirLock::DataDirLock(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    fd_ = ::open((dir / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool Platform::ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

void Platform::KeepFreedMemory() {
#if defined(__GLIBC__)
    // By default the heap gives back its top once 128 KB are free there, and blocks from 128 KB
    // up get pages of their own, returned when freed.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
}

}  // namespace Tarnwick
