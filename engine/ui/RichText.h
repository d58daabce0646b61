#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace Tarnwick {

// Text with colour tags taken out: <color=#rrggbb>, <color=#rrggbbaa> or <color=red> (also
// green, blue, yellow, white, black, grey, orange) up to </color>, nested. Anything that is not a
// well-formed tag stays as text, so a stray "<" in a title shows as typed.
struct RichText {
    std::vector<uint32_t> codepoints;
    std::vector<Color> colors;  // one per code point, white outside tags

    // Decodes UTF-8 (invalid bytes become U+FFFD); with tags false only decodes.
    static RichText Parse(const std::string& utf8, bool tags);
};

}  // namespace Tarnwick
