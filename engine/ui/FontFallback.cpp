/*
 * Picks a font for a code point, trying the label's own font, then the pack's fonts, then the
 * system's. FontFallback::For walks that chain, and PackCache holds one list of loaded fonts per
 * pack. The last step goes through a process-wide SystemFonts, which first asks the system fonts
 * it has already opened and turns to fontconfig only when none of them has the glyph. Failures are
 * remembered as well as hits, so a character or file that failed costs no second search while its
 * entry lasts.
 */
#include "engine/ui/FontFallback.h"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/content/ContentStore.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"

namespace Tarnwick {

namespace {

constexpr size_t kMaxCachedChars = 1 << 16;
constexpr uintmax_t kMaxSystemFontBytes = 64u << 20;

// by_file owns the fonts, while loaded and by_char hold plain pointers to them. Those pointers
// stay valid because an entry of by_file is never removed, nor replaced once it holds a font.
struct SystemFonts {
    bool tried = false;
    FcConfig* config = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> by_file;  // nullptr: unusable
    std::vector<const Font*> loaded;
    std::unordered_map<uint32_t, const Font*> by_char;

    ~SystemFonts() {
        if (config) FcConfigDestroy(config);
    }

    const Font* Open(const std::string& file, int index) {
        // Inserts a null entry before any loading, so each early return below leaves the file
        // marked unusable and it is not read again.
        auto [it, fresh] = by_file.try_emplace({file, index});
        if (!fresh) return it->second.get();
        std::error_code ec;
        auto size = std::filesystem::file_size(file, ec);
        if (ec || size > kMaxSystemFontBytes) return nullptr;
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto font = std::make_unique<Font>();
        std::string error;
        if (!font->Load(std::move(bytes), error, index)) {
            Log::Error(file + ": " + error);
            return nullptr;
        }
        it->second = std::move(font);
        loaded.push_back(it->second.get());
        return it->second.get();
    }

    const Font* Query(uint32_t cp) {
        if (!tried) {
            // Set before the call, so a failed fontconfig start is not repeated for each missing
            // character.
            tried = true;
            config = FcInitLoadConfigAndFonts();
        }
        if (!config) return nullptr;
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, cp);
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        const Font* font = nullptr;
        if (match) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            // FcFontMatch returns the closest font, which may still lack the character, so its
            // charset is checked before the file is opened.
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, cp) &&
                FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                // The path points into match, so the font must be opened before FcPatternDestroy.
                font = Open(reinterpret_cast<const char*>(file), index);
                if (font && !font->HasGlyph(cp)) font = nullptr;
            }
            FcPatternDestroy(match);
        }
        FcCharSetDestroy(chars);
        FcPatternDestroy(pattern);
        return font;
    }

    const Font* For(uint32_t cp) {
        if (auto it = by_char.find(cp); it != by_char.end()) return it->second;
        const Font* found = nullptr;
        for (const Font* f : loaded)
            if (f->HasGlyph(cp)) {
                found = f;
                break;
            }
        if (!found) found = Query(cp);
        // Dropping the whole map loses only lookups: the fonts live on in by_file and are found
        // again through loaded.
        if (by_char.size() >= kMaxCachedChars) by_char.clear();
        by_char[cp] = found;
        return found;
    }
};

SystemFonts& Fonts() {
    static SystemFonts fonts;
    return fonts;
}

std::unordered_map<const ContentStore*, std::vector<const Font*>>& PackCache() {
    static std::unordered_map<const ContentStore*, std::vector<const Font*>> cache;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // The cached pointers are to fonts of the pack, so its entry goes when it unloads; a later
        // store at the same address then starts with a fresh list.
        ContentStore::AddUnloadHandler([](const ContentStore& store) { PackCache().erase(&store); });
    }
    return cache;
}

}  // namespace

const std::vector<const Font*>& FontFallback::PackFonts(const ContentStore& pack) {
    auto& cache = PackCache();
    auto [it, fresh] = cache.try_emplace(&pack);
    if (fresh)
        for (const auto& a : pack.All())
            if (auto* f = dynamic_cast<const Font*>(a.get()); f && f->IsLoaded()) it->second.push_back(f);
    return it->second;
}

const Font* FontFallback::System(uint32_t codepoint) { return Fonts().For(codepoint); }

const Font* FontFallback::For(uint32_t cp, const Font* primary, const ContentStore* pack, bool system) {
    if (primary && primary->HasGlyph(cp)) return primary;
    if (pack)
        for (const Font* f : PackFonts(*pack))
            if (f != primary && f->HasGlyph(cp)) return f;
    return system ? System(cp) : nullptr;
}

}  // namespace Tarnwick
