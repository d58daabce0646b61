// libFuzzer target: the image loader (PNG, JPEG) on arbitrary bytes. A refusal has a reason;
// an accepted picture has a size in range and exactly its pixels, also when its bytes are kept
// to be decoded at the first read (a failure there gives a picture of the header's size).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    static const bool quiet = [] {
        Log::SetSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    Texture tex;
    std::string error;
    if (!tex.Decode(data, size, error)) {
        if (error.empty() || tex.Width() != 0 || !tex.Pixels().empty()) std::abort();
    } else {
        if (tex.Width() <= 0 || tex.Height() <= 0 || tex.Width() > 16384 || tex.Height() > 16384) std::abort();
        if (tex.Pixels().size() != size_t(tex.Width()) * size_t(tex.Height()) * 4) std::abort();
    }
    Texture later;
    std::string later_error;
    if (!later.DecodeLater(std::string(reinterpret_cast<const char*>(data), size), later_error)) {
        if (later_error.empty() || later.Width() != 0 || !later.Pixels().empty()) std::abort();
        return 0;
    }
    if (later.Width() <= 0 || later.Height() <= 0 || later.Width() > 16384 || later.Height() > 16384) std::abort();
    if (later.Pixels().size() != size_t(later.Width()) * size_t(later.Height()) * 4) std::abort();
    return 0;
}
