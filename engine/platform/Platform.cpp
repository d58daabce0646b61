#include "engine/platform/Platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Tarnwick {
namespace fs = std::filesystem;

namespace {
Platform::WriteFault& WriteFaultSlot() {
    static Platform::WriteFault fault;
    return fault;
}
// Written in chunks, so that an injected fault can strike in the middle of a file.
constexpr size_t kWriteChunk = 64 * 1024;

std::string& RefusalSlot() {
    static std::string reason;
    return reason;
}

fs::path& DataDirSlot() {
    static fs::path dir = Platform::DefaultDataDir();
    return dir;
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

bool Platform::WriteFileAtomic(const fs::path& path, const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + " " + path.string() + ": " + std::strerror(errno);
        return false;
    };
    if (!RefusalSlot().empty()) {
        if (error) *error = path.string() + ": " + RefusalSlot();
        return false;
    }
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    static std::atomic<unsigned> serial{0};
    fs::path tmp = path;
    tmp += "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
    // O_EXCL: a name left by another writer is never reused or truncated.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
    size_t written = 0;
    while (written < bytes.size()) {
        size_t chunk = std::min(kWriteChunk, bytes.size() - written);
        ssize_t n = -1;
        if (WriteFaultSlot() && !WriteFaultSlot()(path, written)) {
            errno = ENOSPC;
        } else {
            n = ::write(fd, bytes.data() + written, chunk);
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            return fail("cannot write");
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot sync");
    }
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot close");
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace");
    }
    // Make the rename itself durable.
    if (path.has_parent_path()) {
        int dfd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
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

}  // namespace Tarnwick
