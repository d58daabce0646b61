#pragma once
#include <cerrno>
#include <functional>
#include <set>
#include <string>

#include "engine/platform/FileOps.h"

namespace Tarnwick {

// File calls that go wrong at one chosen point: the nth call of one kind, on files whose path
// `watched` accepts (default: save files and their temporary files), fails with an error, writes
// only part of what it was given, or kills the process there. Calls on other files pass.
class FaultyFileOps : public FileOps {
public:
    enum class Call { MakeFolders, Open, Write, Sync, Close, Rename, OpenFolder, SyncFolder };
    enum class Fault {
        Error,      // the call fails with `error`
        Short,      // a write takes half of what it was given (at least a byte) and says so
        FullDisk,   // a write takes half, every later one fails with ENOSPC
        Nothing,    // a write takes nothing and says so (returns 0)
        Kill,       // the process dies there (SIGKILL), before the call happens
    };
    struct Plan {
        Call call = Call::Write;
        int nth = 1;  // 1: the first call of that kind
        Fault fault = Fault::Error;
        int error = EIO;
    };

    explicit FaultyFileOps(Plan plan);
    std::function<bool(const std::string& path)> watched;

    // Calls of a kind seen so far on watched files, and whether the fault has struck.
    int Count(Call call) const { return counts_[static_cast<int>(call)]; }
    bool Struck() const { return struck_; }

    bool MakeFolders(const std::filesystem::path& dir, std::error_code& ec) override;
    int Open(const char* path, int flags, mode_t mode) override;
    ssize_t Write(int fd, const void* data, size_t size) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int Rename(const char* from, const char* to) override;

    static const char* Name(Call call);

private:
    // True when this call is the chosen one; counts it.
    bool Strikes(Call call);
    bool Watched(const std::string& path) const;

    Plan plan_;
    int counts_[8] = {};
    bool struck_ = false;
    bool disk_full_ = false;
    std::set<int> files_, folders_;  // watched descriptors
};

}  // namespace Tarnwick
