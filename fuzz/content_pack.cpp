// libFuzzer target: a content pack (.zip) on arbitrary bytes, mounted and read whole through
// the file layer with small caps. A refusal has a reason; what is accepted lists only names
// inside the pack and never reads more than the caps allow.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/content/FileSource.h"

// PhysFS's own state lives for the process; made before the first input, it is no leak of one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string error;
    return Tarnwick::FileSource::Start(error) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    FileSource::Limits limits;
    limits.max_file_bytes = 1 << 20;
    limits.max_pack_bytes = 4 << 20;
    limits.max_entries = 256;
    FileSource files(limits);
    std::string error;
    if (!files.MountBytes("fuzz.zip", std::string(reinterpret_cast<const char*>(data), size), error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    uint64_t total = 0;
    for (const std::string& path : files.List()) {
        // Never a name that is absolute or climbs.
        if (path.empty() || path[0] == '/' || path == ".." || path.rfind("../", 0) == 0 ||
            path.find("/../") != std::string::npos ||
            (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0))
            std::abort();
        std::string bytes;
        if (!files.Read(path, bytes, error)) {
            if (error.empty()) std::abort();
            continue;
        }
        if (bytes.size() > limits.max_file_bytes) std::abort();
        total += bytes.size();
    }
    if (total > limits.max_pack_bytes) std::abort();
    return 0;
}
