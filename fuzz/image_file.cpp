// libFuzzer target: the image loader (PNG, JPEG) on arbitrary bytes. A refusal has a reason;
// an accepted picture has a size in range and exactly its pixels.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    Texture tex;
    std::string error;
    if (!tex.Decode(data, size, error)) {
        if (error.empty() || tex.Width() != 0 || !tex.Pixels().empty()) std::abort();
        return 0;
    }
    if (tex.Width() <= 0 || tex.Height() <= 0 || tex.Width() > 16384 || tex.Height() > 16384) std::abort();
    if (tex.Pixels().size() != size_t(tex.Width()) * size_t(tex.Height()) * 4) std::abort();
    return 0;
}
