/*
 * Opens a library once under a once_flag, so threads racing to the first lookup wait for the same
 * result, and a failed open is remembered rather than tried again.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace Tarnwick {

void SharedLibrary::Open() {
    std::call_once(once_, [&] {
        handle_ = dlopen(file_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = std::string("cannot load ") + file_ + (why ? std::string(": ") + why : std::string());
        }
    });
}

void* SharedLibrary::Symbol(const char* name) {
    Open();
    return handle_ ? dlsym(handle_, name) : nullptr;
}

const std::string& SharedLibrary::LoadError() {
    Open();
    return error_;
}

}  // namespace Tarnwick
