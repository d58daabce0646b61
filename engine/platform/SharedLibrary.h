#pragma once
#include <mutex>
#include <string>

namespace Tarnwick {

// A shared library opened at its first use, from any thread, and kept open to the end of the
// process: what it made (threads, handlers, caches) lives on in it.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* file) : file_(file) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of a function of the library, opening it at the first need; nullptr when
    // the library or the function is missing.
    void* Symbol(const char* name);
    // Why the library could not be opened, or "".
    const std::string& LoadError();

private:
    void Open();

    const char* file_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace Tarnwick
