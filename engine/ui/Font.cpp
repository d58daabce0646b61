#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/content/Fields.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Tarnwick {

namespace {
// Larger files are refused before anything parses them (the biggest CJK fonts are ~20 MB).
constexpr size_t kMaxFontBytes = 64u << 20;
std::atomic<uint64_t> g_next_serial{1};
std::atomic<uint64_t> g_generation{1};
}  // namespace

struct Font::Impl {
    std::vector<uint8_t> bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;
    int upem = 1000;
    int ascent = 800, descent = -200, line_gap = 0;
    uint64_t serial = 0;

    void Release() {
        if (hb_font) hb_font_destroy(hb_font);
        if (hb_face) hb_face_destroy(hb_face);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        hb_font = nullptr;
        hb_face = nullptr;
        blob = nullptr;
        face = nullptr;
        library = nullptr;
        bytes.clear();
    }
    ~Impl() { Release(); }
};

Font::Font() : impl_(std::make_unique<Impl>()) { impl_->serial = g_next_serial++; }
Font::~Font() { ++g_generation; }

uint64_t Font::Generation() { return g_generation.load(); }
uint64_t Font::Serial() const { return impl_->serial; }
hb_font_t* Font::Shaper() const { return impl_->hb_font; }
int Font::UnitsPerEm() const { return impl_->upem; }
Vec3 Font::UnitMetrics() const {
    return Vec3(float(impl_->ascent), float(impl_->descent), float(impl_->line_gap));
}

bool Font::Load(std::vector<uint8_t> bytes, std::string& error, int face_index) {
    Impl& d = *impl_;
    d.Release();
    // Glyphs cached under the old serial must not be taken for the new face's.
    d.serial = g_next_serial++;
    ++g_generation;
    if (bytes.size() < 12) {
        error = "file too short for a font";
        return false;
    }
    if (bytes.size() > kMaxFontBytes) {
        error = "font file larger than " + std::to_string(kMaxFontBytes >> 20) + " MB";
        return false;
    }
    if (face_index < 0 || face_index > 0xFFFF) {
        error = "face index out of range";
        return false;
    }
    d.bytes = std::move(bytes);
    if (FT_Init_FreeType(&d.library) != 0) {
        error = "the font library could not start";
        d.Release();
        return false;
    }
    FT_Int spread = 6;
    FT_Property_Set(d.library, "sdf", "spread", &spread);
    FT_Property_Set(d.library, "bsdf", "spread", &spread);
    FT_Error e = FT_New_Memory_Face(d.library, d.bytes.data(), FT_Long(d.bytes.size()), face_index, &d.face);
    if (e != 0) {
        error = e == FT_Err_Unknown_File_Format
                    ? "not a TrueType or OpenType font"
                    : "not a TrueType or OpenType font that can be read (FreeType error " + std::to_string(e) + ")";
        d.Release();
        return false;
    }
    if (!FT_IS_SCALABLE(d.face) || d.face->num_glyphs <= 0) {
        error = "the font has no outline glyphs";
        d.Release();
        return false;
    }
    if (FT_Select_Charmap(d.face, FT_ENCODING_UNICODE) != 0) {
        error = "the font has no Unicode character map";
        d.Release();
        return false;
    }
    d.upem = d.face->units_per_EM;
    if (d.upem < 16 || d.upem > 16384) {
        error = "units per em out of range (" + std::to_string(d.upem) + ")";
        d.Release();
        return false;
    }
    d.blob = hb_blob_create(reinterpret_cast<const char*>(d.bytes.data()), unsigned(d.bytes.size()),
                            HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    d.hb_face = hb_face_create(d.blob, unsigned(face_index));
    d.hb_font = hb_font_create(d.hb_face);
    hb_font_set_scale(d.hb_font, d.upem, d.upem);
    hb_font_extents_t ext{};
    hb_font_get_h_extents(d.hb_font, &ext);
    long ascent = ext.ascender, descent = ext.descender, gap = ext.line_gap;
    if (ascent - descent <= 0) {
        ascent = d.face->ascender;
        descent = d.face->descender;
        gap = std::max<long>(0, d.face->height - (ascent - descent));
    }
    // A line is at least a tenth and at most ten em high, whatever the file says.
    if (ascent - descent < d.upem / 10 || ascent - descent > 10L * d.upem) {
        ascent = d.upem * 8 / 10;
        descent = -d.upem / 5;
    }
    d.ascent = int(ascent);
    d.descent = int(descent);
    d.line_gap = int(std::clamp<long>(gap, 0, 4L * d.upem));
    return true;
}

namespace {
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

static bool ReadBytes(const std::filesystem::path& file, std::vector<uint8_t>& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the font file";
        return false;
    }
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size < 0 || uint64_t(size) > kMaxFontBytes) {
        error = "font file larger than " + std::to_string(kMaxFontBytes >> 20) + " MB";
        return false;
    }
    in.seekg(0);
    out.resize(size_t(size));
    in.read(reinterpret_cast<char*>(out.data()), size);
    if (!in) error = "cannot read the font file";
    return bool(in);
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
    TheDefault() = DefaultFont{path, false, nullptr};
}

const Font* Font::Default() {
    DefaultFont& d = TheDefault();
    if (d.tried) return d.font.get();
    d.tried = true;
    std::vector<std::filesystem::path> candidates;
    if (!d.path.empty()) candidates.push_back(d.path);
    if (const char* env = std::getenv("TARNWICK_FONT"); env && *env) candidates.emplace_back(env);
    for (const char* p :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
          "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf",
          "/system/fonts/DroidSans.ttf", "/system/fonts/Roboto-Regular.ttf"})
        candidates.emplace_back(p);
    for (auto& path : candidates) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!ReadBytes(path, bytes, error)) continue;
        auto font = std::make_unique<Font>();
        if (font->Load(std::move(bytes), error)) {
            d.font = std::move(font);
            return d.font.get();
        }
        Log::Error(path.string() + ": " + error);
    }
    Log::Error("no font found for text labels (install fonts-dejavu-core or set TARNWICK_FONT)");
    return nullptr;
}

float Font::Ascent(float px) const {
    return impl_->ascent * px / float(impl_->ascent - impl_->descent);
}
float Font::Descent(float px) const {
    return impl_->descent * px / float(impl_->ascent - impl_->descent);
}
float Font::LineGap(float px) const {
    return impl_->line_gap * px / float(impl_->ascent - impl_->descent);
}

bool Font::HasGlyph(uint32_t cp) const {
    return impl_->face && FT_Get_Char_Index(impl_->face, cp) != 0;
}

bool Font::RenderSdf(uint32_t glyph, int ppem, int spread, int max_size, GlyphBitmap& out) const {
    FT_Face face = impl_->face;
    if (!face || glyph >= uint32_t(face->num_glyphs) || ppem < 1 || max_size <= 2 * spread + 1) return false;
    auto load = [&](int size) {
        return FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) == 0 &&
               FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
               face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0;
    };
    if (!load(ppem)) return false;
    // Fit the picture into max_size before rendering, from the outline's box, so that a glyph
    // drawn far outside its em (a crafted font) costs no more than an ordinary one.
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    double w = double(box.xMax - box.xMin) / 64.0, h = double(box.yMax - box.yMin) / 64.0;
    double longest = std::max(w, h);
    if (!(longest < 1e6)) return false;
    int room = max_size - 2 * spread - 2;
    if (longest > room) {
        int smaller = int(std::floor(ppem * room / longest));
        if (smaller < 4 || !load(smaller)) return false;
        ppem = smaller;
    }
    // Coverage first, then distances from it (FreeType's bitmap SDF): a few times faster than
    // distances from the outline, and as good at the size glyphs are kept at.
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) != 0)
        return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || int(bm.width) > max_size || int(bm.rows) > max_size ||
        bm.width == 0 || bm.rows == 0 || !bm.buffer)
        return false;
    out.width = int(bm.width);
    out.height = int(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.ppem = ppem;
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* row = bm.pitch >= 0 ? bm.buffer + size_t(y) * bm.pitch
                                           : bm.buffer + size_t(out.height - 1 - y) * size_t(-bm.pitch);
        std::copy(row, row + out.width, out.pixels.begin() + long(size_t(y) * out.width));
    }
    return true;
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
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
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

}  // namespace Tarnwick
