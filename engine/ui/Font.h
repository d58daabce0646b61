#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Fields.h"
#include "engine/core/MathUtil.h"
#include "engine/ui/UIRect.h"

namespace Tarnwick {

class Font;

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

// Glyphs of one font at one pixel size, rasterised on first use into a single-channel
// coverage picture (rows top-down in memory, texture coordinate v = row / height).
class FontAtlas {
public:
    struct Glyph {
        Vec2 uv_min{0.f}, uv_max{0.f};  // uv_min.y is the glyph's bottom row
        Vec2 offset{0.f};               // bottom-left of the bitmap from the pen, pixels, y up
        Vec2 size{0.f};                 // bitmap size in pixels
        float advance = 0.f;            // pixels
    };
    FontAtlas(const Font& font, int pixel_height);

    const Glyph& GetGlyph(uint32_t codepoint);
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    uint64_t Version() const { return version_; }  // bumped when pixels change
    uint64_t Serial() const { return serial_; }    // unique among all atlases of a run
    int PixelHeight() const { return pixel_height_; }
    float Scale() const { return scale_; }  // font units to pixels

private:
    bool Place(int w, int h, int& x, int& y);
    void Grow();

    const Font& font_;
    int pixel_height_;
    float scale_;
    int width_ = 512, height_ = 256;
    std::vector<uint8_t> pixels_;
    int shelf_x_ = 1, shelf_y_ = 1, shelf_h_ = 0;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    uint64_t version_ = 1;
    uint64_t serial_ = 0;
};

// One laid-out glyph in the rectangle's space.
struct GlyphQuad {
    Vec2 min{0.f}, max{0.f};
    Vec2 uv_min{0.f}, uv_max{0.f};
};

struct TextLayoutSettings {
    float font_size = 32.f;       // line size in local units
    float pixels_per_unit = 1.f;  // for the raster size
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float line_spacing = 1.f;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<float> line_widths;  // local units
    float line_height = 0.f;
    FontAtlas* atlas = nullptr;
    UIRect bounds;  // of the glyph boxes (pen advance), in the rectangle's space
};

// A TrueType font, from a content file (".ttf", ".otf") or found on the system at run time.
class Font : public Asset {
public:
    Font();
    ~Font() override;

    // Takes the bytes of a font file; false with a message when they are not a usable font.
    bool Load(std::vector<uint8_t> bytes, std::string& error);
    static std::unique_ptr<Asset> LoadFile(const std::string& path, std::string bytes, struct ReadContext& ctx);

    // The font used when a label names none: the file set by SetDefaultPath, else the one in
    // the environment variable TARNWICK_FONT, else DejaVu Sans where the system keeps it.
    // nullptr (with one log line) when none can be read. Each engine run loads its own.
    static const Font* Default();
    static void SetDefaultPath(const std::filesystem::path& path);

    FontAtlas& Atlas(int pixel_height) const;
    // Lays UTF-8 text out in rect; invalid bytes show as U+FFFD.
    TextLayout Layout(const std::string& utf8, const UIRect& rect, const TextLayoutSettings& s) const;

    // Font metrics at a pixel height, y up.
    float Ascent(float pixel_height) const;
    float Descent(float pixel_height) const;  // negative
    float LineGap(float pixel_height) const;

    struct Impl;
    const Impl& Internal() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    mutable std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

// UTF-8 to code points; malformed or truncated sequences become U+FFFD, never read past the end.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace Tarnwick
