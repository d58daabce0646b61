/*
 * Loads TrueType and OpenType fonts, rasterises glyphs on demand into growing atlases, and lays
 * text out as textured quads. Bytes are checked table by table before stb_truetype sees them.
 * Layout decodes UTF-8, picks the atlas for the wanted pixel height and asks it for glyphs, which
 * are drawn the first time and found in the cache after that. Positions are in local units with y
 * up, while atlas rows run downwards. Growing an atlas rescales its stored coordinates, so ones
 * copied out earlier no longer match. The default font is searched for once and remembered until
 * its path is set again.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/content/Fields.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace Tarnwick {

// `info` points into `bytes`, so the buffer must live and stay unmoved for as long as the info is
// used.
struct Font::Impl {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, line_gap = 0;
};

namespace {

// Big-endian, as font files are stored. There is no bounds check: the caller makes sure that at +
// 3 is inside.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint16_t ReadU16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t((b[at] << 8) | b[at + 1]);
}

// The rasteriser trusts the file's table directory, so check it first: every table must lie
// inside the file and the ones it reads must be there.
bool CheckTables(const std::vector<uint8_t>& b, std::string& error) {
    if (b.size() < 12) {
        error = "file too short for a font";
        return false;
    }
    uint32_t tag = ReadU32(b, 0);
    if (tag != 0x00010000u && tag != 0x74727565u /*true*/ && tag != 0x4F54544Fu /*OTTO*/) {
        error = "not a TrueType or OpenType font";
        return false;
    }
    uint16_t count = ReadU16(b, 4);
    if (12 + size_t(count) * 16 > b.size()) {
        error = "table directory runs past the end of the file";
        return false;
    }
    bool has_cmap = false, has_head = false, has_hhea = false, has_hmtx = false;
    for (uint16_t i = 0; i < count; ++i) {
        size_t rec = 12 + size_t(i) * 16;
        uint32_t t = ReadU32(b, rec);
        // Held in 64 bits so that offset plus length cannot wrap around and slip past the test
        // below.
        uint64_t offset = ReadU32(b, rec + 8), length = ReadU32(b, rec + 12);
        if (offset + length > b.size()) {
            error = "table " + std::to_string(i) + " runs past the end of the file";
            return false;
        }
        // The rasteriser reads the tables without bounds checks, so damaged data must not reach
        // it: every table has to match the checksum the font records for it.
        uint32_t sum = 0;
        for (uint64_t at = 0; at < length; at += 4) {
            uint32_t word = 0;
            for (int k = 0; k < 4; ++k) {
                uint64_t i = offset + at + k;
                bool adjustment = t == 0x68656164u && at == 8;  // head's checkSumAdjustment counts as 0
                // Bytes past the table's end count as zero, which pads the last word: a table of 6
                // bytes is summed as two words, the second ending in two zeros.
                word = (word << 8) | (i < offset + length && !adjustment ? b[i] : 0);
            }
            sum += word;
        }
        if (sum != ReadU32(b, rec + 4)) {
            char tag_text[5] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t), 0};
            error = std::string("table '") + tag_text + "' is damaged (checksum mismatch)";
            return false;
        }
        has_cmap |= t == 0x636D6170u;
        has_head |= t == 0x68656164u;
        has_hhea |= t == 0x68686561u;
        has_hmtx |= t == 0x686D7478u;
    }
    if (!has_cmap || !has_head || !has_hhea || !has_hmtx) {
        error = "font lacks a required table (cmap, head, hhea, hmtx)";
        return false;
    }
    return true;
}

// The default font of one engine run (a service of the Engine).
struct DefaultFont {
    std::filesystem::path path;
    bool tried = false;
    std::unique_ptr<Font> font;
};
DefaultFont& TheDefault() {
    return Engine::CurrentService<DefaultFont>();
}

}  // namespace

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::Load(std::vector<uint8_t> bytes, std::string& error) {
    if (!CheckTables(bytes, error)) return false;
    impl_->bytes = std::move(bytes);
    if (!stbtt_InitFont(&impl_->info, impl_->bytes.data(), 0)) {
        error = "the font tables could not be read";
        impl_->bytes.clear();
        return false;
    }
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->line_gap);
    // The old atlases hold glyphs of the previous font. References handed out by Atlas() end here.
    atlases_.clear();
    return true;
}

static bool ReadBytes(const std::filesystem::path& file, std::vector<uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::unique_ptr<Asset> Font::LoadFile(const std::string& path, std::string bytes, ReadContext& ctx) {
    auto font = std::make_unique<Font>();
    std::string error;
    if (!font->Load(std::vector<uint8_t>(bytes.begin(), bytes.end()), error)) {
        ctx.Error(0, error);
        return nullptr;
    }
    return font;
}

void Font::SetDefaultPath(const std::filesystem::path& path) {
    // Drops the font already loaded along with the result of the last search, so pointers from
    // Default() must not be kept across this call.
    TheDefault() = DefaultFont{path, false, nullptr};
}

const Font* Font::Default() {
    DefaultFont& d = TheDefault();
    if (d.tried) return d.font.get();
    // Set before the search, so that a failed one is remembered too and later calls return null
    // without reading files or logging again.
    d.tried = true;
    std::vector<std::filesystem::path> candidates;
    if (!d.path.empty()) candidates.push_back(d.path);
    if (const char* env = std::getenv("TARNWICK_FONT"); env && *env) candidates.emplace_back(env);
    for (const char* p :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
          "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf",
          "/system/fonts/DroidSans.ttf", "/system/fonts/Roboto-Regular.ttf"})
        candidates.emplace_back(p);
    // The set path comes first, then the environment variable, then the system places. A file that
    // cannot be opened is passed over silently; one that fails to load is logged and the next is
    // tried.
    for (auto& path : candidates) {
        std::vector<uint8_t> bytes;
        if (!ReadBytes(path, bytes)) continue;
        auto font = std::make_unique<Font>();
        std::string error;
        if (font->Load(std::move(bytes), error)) {
            d.font = std::move(font);
            return d.font.get();
        }
        Log::Error(path.string() + ": " + error);
    }
    Log::Error("no font found for text labels (install fonts-dejavu-core or set TARNWICK_FONT)");
    return nullptr;
}

// The scale is px divided by ascent minus descent. With 1500 and -500 font units at 20 px it is
// 0.01, giving an ascent of 15 and a descent of -5.
float Font::Ascent(float px) const {
    return impl_->ascent * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
float Font::Descent(float px) const {
    return impl_->descent * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
float Font::LineGap(float px) const {
    return impl_->line_gap * stbtt_ScaleForPixelHeight(&impl_->info, px);
}

FontAtlas& Font::Atlas(int pixel_height) const {
    // Clamped before the lookup, so heights 1 and 4 share one atlas.
    pixel_height = std::clamp(pixel_height, 4, 512);
    auto& slot = atlases_[pixel_height];
    if (!slot) slot = std::make_unique<FontAtlas>(*this, pixel_height);
    return *slot;
}

FontAtlas::FontAtlas(const Font& font, int pixel_height)
    : font_(font),
      pixel_height_(pixel_height),
      scale_(stbtt_ScaleForPixelHeight(&font.Internal().info, float(pixel_height))) {
    while (width_ < pixel_height * 8 && width_ < 4096) width_ *= 2;
    height_ = width_ / 2;
    pixels_.assign(size_t(width_) * height_, 0);
    static uint64_t next_serial = 0;
    serial_ = ++next_serial;
}

void FontAtlas::Grow() {
    int new_height = height_ * 2;
    pixels_.resize(size_t(width_) * new_height, 0);
    // Rows keep their memory places, so v coordinates of placed glyphs scale by the old/new ratio.
    float k = float(height_) / float(new_height);
    // A v of 0.5 at height 256 is row 128, which is 0.25 at height 512.
    for (auto& [cp, g] : glyphs_) {
        g.uv_min.y *= k;
        g.uv_max.y *= k;
    }
    height_ = new_height;
    ++version_;
}

bool FontAtlas::Place(int w, int h, int& x, int& y) {
    if (w + 2 > width_) return false;
    if (shelf_x_ + w + 1 > width_) {
        // The new shelf starts below the tallest glyph of the old one: from y 1 with a height of
        // 20 it moves to y 22.
        shelf_y_ += shelf_h_ + 1;
        shelf_x_ = 1;
        shelf_h_ = 0;
    }
    while (shelf_y_ + h + 1 > height_) {
        // At 4096 rows the atlas is full; GetGlyph then stores the glyph with its advance but
        // without a bitmap.
        if (height_ >= 4096) return false;
        Grow();
    }
    x = shelf_x_;
    y = shelf_y_;
    shelf_x_ += w + 1;
    shelf_h_ = std::max(shelf_h_, h);
    return true;
}

const FontAtlas::Glyph& FontAtlas::GetGlyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    const stbtt_fontinfo& info = font_.Internal().info;
    Glyph g;
    int index = stbtt_FindGlyphIndex(&info, int(cp));
    // U+FFFD itself is excluded, or a font without it would recurse forever.
    if (index == 0 && cp != 0xFFFDu && cp > 32) {
        // Missing glyphs show as the replacement character when the font has it.
        Glyph rep = GetGlyph(0xFFFDu);
        return glyphs_[cp] = rep;
    }
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &lsb);
    g.advance = advance * scale_;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, scale_, scale_, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    int px = 0, py = 0;
    if (w > 0 && h > 0 && w < 2048 && h < 2048 && Place(w, h, px, py)) {
        // The address is taken only after Place, which may grow the atlas and so move the pixel
        // buffer.
        stbtt_MakeGlyphBitmap(&info, &pixels_[size_t(py) * width_ + px], w, h, width_, scale_, scale_, index);
        ++version_;
        g.size = Vec2(float(w), float(h));
        // The rasteriser's box has y down. With y0 -10 and y1 3 the height is 13 and the bottom
        // lies 3 pixels below the baseline, so the offset is -3.
        g.offset = Vec2(float(x0), float(-y1));
        // Memory rows run top-down: the glyph's bottom row is py + h.
        g.uv_min = Vec2(float(px) / width_, float(py + h) / height_);
        g.uv_max = Vec2(float(px + w) / width_, float(py) / height_);
    }
    return glyphs_[cp] = g;
}

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) {
            out.push_back(0xFFFDu);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 << 6 | 0x29
            // gives 0xE9.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Turns down overlong forms, surrogates and values past the end of Unicode. Only one byte
        // is skipped, so a valid character after a broken lead byte is kept; C0 80 becomes two
        // replacement characters.
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFDu);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

TextLayout Font::Layout(const std::string& utf8, const UIRect& rect, const TextLayoutSettings& s) const {
    TextLayout out;
    float ppu = s.pixels_per_unit > 0.f ? s.pixels_per_unit : 1.f;
    int raster = std::clamp(int(std::lround(s.font_size * ppu)), 4, 512);
    FontAtlas& atlas = Atlas(raster);
    out.atlas = &atlas;
    // Size 20 at 1.5 pixels per unit is rasterised at 30, so k is 2/3. Past the clamp k makes up
    // the difference: size 1000 at 1 pixel per unit is rasterised at 512 and enlarged about 1.95
    // times.
    float k = s.font_size / float(raster);  // pixels to local units
    const stbtt_fontinfo& info = impl_->info;
    float scale = atlas.Scale();
    float ascent = impl_->ascent * scale * k, descent = impl_->descent * scale * k;
    out.line_height = (impl_->ascent - impl_->descent + impl_->line_gap) * scale * k * s.line_spacing;

    struct Placed {
        uint32_t cp;
        float x;  // pen position, local units from the line start
    };
    std::vector<std::vector<Placed>> lines(1);
    std::vector<float> widths(1, 0.f);
    std::vector<uint32_t> cps = DecodeUtf8(utf8);
    float max_width = rect.Width();
    float pen = 0.f;
    size_t word_start = 0;  // index in the current line where the current word begins
    uint32_t prev = 0;
    for (uint32_t cp : cps) {
        if (cp == '\r') continue;
        if (cp == '\n') {
            widths.back() = pen;
            lines.emplace_back();
            widths.push_back(0.f);
            pen = 0.f;
            word_start = 0;
            prev = 0;
            continue;
        }
        const FontAtlas::Glyph& g = atlas.GetGlyph(cp);
        float kern = prev ? stbtt_GetCodepointKernAdvance(&info, int(prev), int(cp)) * scale * k : 0.f;
        float adv = g.advance * k;
        // A space never starts a new line, and an empty line takes at least one character however
        // narrow the rectangle is, so a wide glyph cannot produce endless empty lines.
        if (s.wrap && cp != ' ' && pen + kern + adv > max_width + 1e-3f && !lines.back().empty()) {
            // Move the current word to a new line, or break the word when it fills a line alone.
            auto& line = lines.back();
            std::vector<Placed> carry;
            // Nothing is carried when the word began the line or the last character was a space;
            // then only the new character moves down.
            if (word_start > 0 && word_start < line.size()) {
                carry.assign(line.begin() + long(word_start), line.end());
                line.erase(line.begin() + long(word_start), line.end());
            }
            float line_end = 0.f;
            for (auto& p : line) line_end = std::max(line_end, p.x + atlas.GetGlyph(p.cp).advance * k);
            widths.back() = line_end;
            // Carried positions are rebased to the new line: a word that began at 80 with the pen
            // at 95 now starts at 0 with the pen at 15.
            float shift = carry.empty() ? 0.f : carry.front().x;
            lines.emplace_back();
            widths.push_back(0.f);
            pen = 0.f;
            for (auto& p : carry) {
                lines.back().push_back({p.cp, p.x - shift});
                pen = p.x - shift + atlas.GetGlyph(p.cp).advance * k;
            }
            word_start = 0;
            kern = 0.f;
        }
        pen += kern;
        if (cp == ' ') word_start = lines.back().size() + 1;
        lines.back().push_back({cp, pen});
        pen += adv;
        prev = cp;
    }
    widths.back() = pen;
    // Trailing spaces do not count for alignment.
    for (size_t li = 0; li < lines.size(); ++li) {
        auto& line = lines[li];
        size_t end = line.size();
        while (end > 0 && line[end - 1].cp == ' ') --end;
        // Replaces the width noted while breaking lines. A line that is empty or only spaces gets
        // 0.
        widths[li] = end == 0 ? 0.f : line[end - 1].x + atlas.GetGlyph(line[end - 1].cp).advance * k;
    }
    out.line_widths = widths;

    // Alignment counts row by row over a 3x3 grid from the top left: 4 gives column 1 and row 1,
    // the centre.
    int col = int(s.alignment) % 3, row = int(s.alignment) / 3;
    // The last line counts only from ascent to descent, without spacing: 3 lines of 24 with ascent
    // 15 and descent -5 make 72 - (24 - 20) = 68.
    float total = out.line_height * float(lines.size()) - (out.line_height - (ascent - descent));
    float top;
    if (row == 0) {
        top = rect.max.y;
    } else if (row == 1) {
        top = rect.Center().y + total * 0.5f;
    } else {
        top = rect.min.y + total;
    }
    out.bounds = {Vec2(1e30f), Vec2(-1e30f)};
    for (size_t li = 0; li < lines.size(); ++li) {
        // With y up, later lines lie lower: top 100, ascent 15 and line height 24 put the first
        // baselines at 85 and 61.
        float baseline = top - ascent - out.line_height * float(li);
        float x0 = col == 0   ? rect.min.x
                   : col == 1 ? rect.Center().x - widths[li] * 0.5f
                              : rect.max.x - widths[li];
        out.bounds.min = glm::min(out.bounds.min, Vec2(x0, baseline + descent));
        out.bounds.max = glm::max(out.bounds.max, Vec2(x0 + widths[li], baseline + ascent));
        for (auto& p : lines[li]) {
            const FontAtlas::Glyph& g = atlas.GetGlyph(p.cp);
            if (g.size.x <= 0.f) continue;
            GlyphQuad q;
            q.min = Vec2(x0 + p.x + g.offset.x * k, baseline + g.offset.y * k);
            q.max = q.min + g.size * k;
            q.uv_min = g.uv_min;
            q.uv_max = g.uv_max;
            out.quads.push_back(q);
        }
    }
    // The atlas may have grown while laying out; read uvs again so they match its final size.
    size_t qi = 0;
    for (auto& line : lines)
        for (auto& p : line) {
            const FontAtlas::Glyph& g = atlas.GetGlyph(p.cp);
            // Must skip exactly the glyphs the quad loop skipped, or qi would slip onto another
            // glyph's quad.
            if (g.size.x <= 0.f) continue;
            out.quads[qi].uv_min = g.uv_min;
            out.quads[qi].uv_max = g.uv_max;
            ++qi;
        }
    // Empty or all-space text on one line reports a zero-size box at the rectangle's min corner,
    // whatever the alignment.
    if (out.quads.empty() && lines.size() == 1 && widths[0] == 0.f) out.bounds = {rect.min, rect.min};
    return out;
}

}  // namespace Tarnwick
