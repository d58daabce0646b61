#pragma once
#include <cstdint>
#include <vector>

namespace Tarnwick {

class ContentStore;
class Font;

// Where characters a label's font lacks come from: the fonts of the content pack, then the
// system's fonts as fontconfig finds them (loaded once each, kept for the process like any other
// system resource).
class FontFallback {
public:
    // The first font of the chain primary, pack fonts, system fonts that has the character;
    // nullptr when none has it.
    static const Font* For(uint32_t codepoint, const Font* primary, const ContentStore* pack,
                           bool system = true);
    // The pack's loaded fonts in path order.
    static const std::vector<const Font*>& PackFonts(const ContentStore& pack);
    // A system font with the character, or nullptr.
    static const Font* System(uint32_t codepoint);
};

}  // namespace Tarnwick
