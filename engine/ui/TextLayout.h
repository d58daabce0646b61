#pragma once
#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Color.h"
#include "engine/core/MathUtil.h"
#include "engine/ui/UIRect.h"

namespace Tarnwick {

class ContentStore;
class Font;
class GlyphAtlas;

// Where text sits in its rectangle.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
TW_ENUM_NAMES(TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
              {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
              {"LowerRight", 8})

// One laid-out glyph in the rectangle's space, and where its picture is in the shared atlas.
struct GlyphQuad {
    Vec2 min{0.f}, max{0.f};
    Vec2 uv_min{0.f}, uv_max{0.f};
    Color color = Color::White();  // from colour tags, multiplied with the label's colour
    const Font* font = nullptr;    // the font the glyph comes from (the label's or a fallback)
    uint32_t glyph = 0;            // glyph index in that font
    uint32_t source = 0;           // index of its first character among the text's code points
    bool rtl = false;              // part of a right-to-left run
};

struct TextLayoutSettings {
    float font_size = 32.f;       // line size in local units
    float pixels_per_unit = 1.f;  // screen pixels per unit; glyphs are distance fields, so only
                                  // the edge smoothing depends on it
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float line_spacing = 1.f;
    bool rich_text = false;  // <color=#rrggbb>...</color> tags colour their text
    bool best_fit = false;   // shrink from font_size towards min_size until the text fits
    float min_size = 10.f;
    bool ellipsis = false;  // text that does not fit ends with "…"
    float tab_width = 4.f;  // tab stops every this many space widths
    const ContentStore* pack = nullptr;  // its fonts stand in for characters the font lacks
    bool system_fonts = true;            // then fonts of the system (through fontconfig)
};

struct TextLayout {
    std::vector<GlyphQuad> quads;    // visible glyphs, in visual order line by line
    std::vector<float> line_widths;  // local units
    float line_height = 0.f;
    float font_size = 0.f;           // the size used (smaller than asked after a best fit)
    GlyphAtlas* atlas = nullptr;
    UIRect bounds;                   // of the glyph boxes (pen advance), in the rectangle's space
    int glyph_count = 0;             // shaped glyphs, visible or not, of the lines shown
    int missing = 0;                 // characters no font has (drawn as U+FFFD)
    bool truncated = false;          // cut to fit, with an ellipsis when asked
    bool rtl_paragraph = false;      // the first paragraph runs right to left
};

}  // namespace Tarnwick
