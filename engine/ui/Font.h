#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Fields.h"
#include "engine/core/MathUtil.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIRect.h"

struct hb_font_t;

namespace Tarnwick {

class ContentStore;

// A signed-distance picture of one glyph, as FreeType renders it.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // of the bitmap from the pen, pixels, y up
    int ppem = 0;                 // pixels per em it was rendered at
    std::vector<uint8_t> pixels;  // rows top-down; 128 is the outline, more is inside
};

// An OpenType font (".ttf", ".otf", or one face of a ".ttc" collection), from the content pack
// or found on the system. FreeType reads and rasterises it, HarfBuzz shapes with it; both are
// made for untrusted files, so a crafted font is refused or drawn, never trusted.
class Font : public Asset {
public:
    Font();
    ~Font() override;

    // Takes the bytes of a font file; false with a message when they are not a usable font.
    bool Load(std::vector<uint8_t> bytes, std::string& error, int face_index = 0);
    // The content store's loader: a file's bytes and its content path (for messages).
    static std::unique_ptr<Asset> LoadFile(const std::string& path, std::string bytes, struct ReadContext& ctx);

    // The font used when a label names none: the file set by SetDefaultPath, else the one in
    // the environment variable TARNWICK_FONT, else DejaVu Sans where the system keeps it.
    // nullptr (with one log line) when none can be read. Each engine run loads its own.
    static const Font* Default();
    static void SetDefaultPath(const std::filesystem::path& path);
    // Changes whenever a font goes away, so that caches of laid-out text know to lay out again.
    static uint64_t Generation();

    // Lays UTF-8 text out in rect; invalid bytes show as U+FFFD. Characters this font lacks
    // come from the fonts of settings.pack, then from system fonts.
    TextLayout Layout(const std::string& utf8, const UIRect& rect, const TextLayoutSettings& s) const;

    // Font metrics at a line size (ascent minus descent) in pixels, y up.
    float Ascent(float pixel_height) const;
    float Descent(float pixel_height) const;  // negative
    float LineGap(float pixel_height) const;

    bool HasGlyph(uint32_t codepoint) const;
    int UnitsPerEm() const;
    // Ascent, descent and line gap in font units.
    Vec3 UnitMetrics() const;
    // Unique among the fonts of a run: the key of its glyphs in the shared atlas.
    uint64_t Serial() const;
    // The glyph as a signed-distance field at ppem pixels per em (fewer when it would not fit
    // in max_size pixels), spread pixels each side of the outline; false when it has nothing to
    // draw (spaces, bitmap-only glyphs, an outline too big to be a glyph).
    bool RenderSdf(uint32_t glyph, int ppem, int spread, int max_size, GlyphBitmap& out) const;

    // HarfBuzz's view of the font, in font units; nullptr when not loaded.
    hb_font_t* Shaper() const;

    struct Impl;
    const Impl& Internal() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// UTF-8 to code points; malformed or truncated sequences become U+FFFD, never read past the end.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace Tarnwick
