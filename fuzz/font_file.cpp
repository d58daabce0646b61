// libFuzzer target: the font loader on arbitrary bytes. Whatever it accepts must shape, lay out
// and render its glyphs into the shared atlas without a fault; every refusal has a reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    Font font;
    std::string error;
    if (!font.Load(std::vector<uint8_t>(data, data + size), error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    TextLayoutSettings s;
    s.font_size = 24.f;
    s.ellipsis = true;
    s.best_fit = true;
    s.min_size = 8.f;
    s.system_fonts = false;  // only what the input font does
    UIRect rect{{0.f, 0.f}, {200.f, 60.f}};
    TextLayout layout = font.Layout("AO \xD7\x90\xD7\x91 \xD8\xA7\xD9\x84\tx\xEF\xBF\xBD\nfi", rect, s);
    for (const GlyphQuad& q : layout.quads)
        if (!(q.max.x >= q.min.x) || !(q.max.y >= q.min.y)) std::abort();
    for (uint32_t g = 0; g < 8; ++g) GlyphAtlas::Shared().Find(font, g);
    GlyphAtlas::Shared().NextFrame();
    return 0;
}
