/*
 * Defines, under their own C names, the FreeType, HarfBuzz, FriBidi and fontconfig functions
 * listed below, so code compiled against the libraries' headers links to these definitions instead
 * of the libraries. A forwarder asks TextLibrary::Symbol for the real address at its first call,
 * keeps the answer in a static local and passes its arguments on. When the answer is null it
 * returns a fixed value that the caller can read as failure or as nothing found. Symbol and
 * LoadError both go through Get, so they work on the same four process-wide SharedLibrary objects.
 */
#include "engine/platform/TextLibrary.h"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include <hb.h>

#include "engine/platform/SharedLibrary.h"

namespace Tarnwick {
namespace {

// The four objects are function-local statics: the first call constructs all of them, whichever
// library it asks for, and C++ makes that construction safe when several threads arrive at once.
// Loading one library without the others therefore depends on the constructor not opening the
// file; keep it that way when changing SharedLibrary.
SharedLibrary& Get(TextLibrary::Which which) {
    // The names carry the ABI number, as in libfreetype.so.6, so the runtime packages are enough
    // and the unversioned development links are not needed. The number has to fit the headers
    // included above, because the forwarders take their function types from those headers.
    static SharedLibrary freetype{"libfreetype.so.6"};
    static SharedLibrary harfbuzz{"libharfbuzz.so.0"};
    static SharedLibrary fribidi{"libfribidi.so.0"};
    static SharedLibrary fontconfig{"libfontconfig.so.1"};
    switch (which) {
        case TextLibrary::Which::FreeType:
            return freetype;
        case TextLibrary::Which::HarfBuzz:
            return harfbuzz;
        case TextLibrary::Which::FriBidi:
            return fribidi;
        // Leaves the switch so that the return below serves this case and the function ends in a
        // return on every path. There is no default label, which lets the compiler warn about an
        // enumerator without a case; until it gets one, such a value would be answered with
        // fontconfig.
        case TextLibrary::Which::Fontconfig:
            break;
    }
    return fontconfig;
}

}  // namespace

// The address comes back untyped, so the caller must cast it to the exact type of the function.
// The forwarders do that with decltype(&name), which follows the library's header. Nothing is
// cached at this level; each forwarder keeps its own result.
void* TextLibrary::Symbol(Which which, const char* name) {
    return Get(which).Symbol(name);
}

// Asks the same object that Symbol uses, so the reason given belongs to the library the forwarders
// tried. A forwarder itself passes on only its fallback value, without any text.
std::string TextLibrary::LoadError(Which which) {
    return Get(which).LoadError();
}

}  // namespace Tarnwick

// The functions the engine calls, each forwarded to the loaded library; `fallback` is what the
// call returns when the library is missing.
#define TW_FORWARD(which, Ret, name, params, args, fallback)                                    \
    extern "C" Ret name params {                                                                \
        static const auto real = reinterpret_cast<decltype(&name)>(                             \
            ::Tarnwick::TextLibrary::Symbol(::Tarnwick::TextLibrary::Which::which, #name));     \
        if (!real) return fallback;                                                             \
        return real args;                                                                       \
    }

// The static in each forwarder is set once, and a null is kept as well: a function that was
// missing at its first call stays missing until the process ends. The fallbacks follow each
// library's conventions: FreeType reads any nonzero FT_Error as failure, and glyph index 0 means
// no glyph. For example, FT_Init_FreeType without the library finds real null and returns 1,
// leaving *alibrary unwritten. The fallback void() lets the same return statement compile in void
// functions. A signature that differs from the header's is rejected as a conflicting declaration.
TW_FORWARD(FreeType, FT_Error, FT_Init_FreeType, (FT_Library* alibrary), (alibrary), 1)
TW_FORWARD(FreeType, FT_Error, FT_Done_FreeType, (FT_Library library), (library), 1)
TW_FORWARD(FreeType, FT_Error, FT_Property_Set,
           (FT_Library library, const FT_String* module_name, const FT_String* property_name, const void* value),
           (library, module_name, property_name, value), 1)
TW_FORWARD(FreeType, FT_Error, FT_New_Memory_Face,
           (FT_Library library, const FT_Byte* file_base, FT_Long file_size, FT_Long face_index, FT_Face* aface),
           (library, file_base, file_size, face_index, aface), 1)
TW_FORWARD(FreeType, FT_Error, FT_Done_Face, (FT_Face face), (face), 1)
TW_FORWARD(FreeType, FT_Error, FT_Select_Charmap, (FT_Face face, FT_Encoding encoding), (face, encoding), 1)
TW_FORWARD(FreeType, FT_Error, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt pixel_width, FT_UInt pixel_height),
           (face, pixel_width, pixel_height), 1)
TW_FORWARD(FreeType, FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong charcode), (face, charcode), 0)
TW_FORWARD(FreeType, FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags),
           (face, glyph_index, load_flags), 1)
TW_FORWARD(FreeType, FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode render_mode), (slot, render_mode), 1)
TW_FORWARD(FreeType, void, FT_Outline_Get_CBox, (const FT_Outline* outline, FT_BBox* acbox), (outline, acbox), void())


TW_FORWARD(HarfBuzz, hb_blob_t *, hb_blob_create, (const char *data, unsigned int length, hb_memory_mode_t mode, void *user_data, hb_destroy_func_t destroy), (data, length, mode, user_data, destroy), nullptr)
TW_FORWARD(HarfBuzz, void, hb_blob_destroy, (hb_blob_t *blob), (blob), void())
TW_FORWARD(HarfBuzz, hb_face_t *, hb_face_create, (hb_blob_t *blob, unsigned int index), (blob, index), nullptr)
TW_FORWARD(HarfBuzz, void, hb_face_destroy, (hb_face_t *face), (face), void())
TW_FORWARD(HarfBuzz, hb_font_t *, hb_font_create, (hb_face_t *face), (face), nullptr)
TW_FORWARD(HarfBuzz, void, hb_font_destroy, (hb_font_t *font), (font), void())
TW_FORWARD(HarfBuzz, void, hb_font_set_scale, (hb_font_t *font, int x_scale, int y_scale), (font, x_scale, y_scale), void())
TW_FORWARD(HarfBuzz, hb_bool_t, hb_font_get_h_extents, (hb_font_t *font, hb_font_extents_t *extents), (font, extents), 0)
TW_FORWARD(HarfBuzz, hb_buffer_t *, hb_buffer_create, (void), (), nullptr)
TW_FORWARD(HarfBuzz, void, hb_buffer_destroy, (hb_buffer_t *buffer), (buffer), void())
TW_FORWARD(HarfBuzz, void, hb_buffer_add_codepoints, (hb_buffer_t *buffer, const hb_codepoint_t *text, int text_length, unsigned int item_offset, int item_length), (buffer, text, text_length, item_offset, item_length), void())
TW_FORWARD(HarfBuzz, void, hb_buffer_set_direction, (hb_buffer_t *buffer, hb_direction_t direction), (buffer, direction), void())
TW_FORWARD(HarfBuzz, void, hb_buffer_set_script, (hb_buffer_t *buffer, hb_script_t script), (buffer, script), void())
TW_FORWARD(HarfBuzz, void, hb_buffer_guess_segment_properties, (hb_buffer_t *buffer), (buffer), void())
TW_FORWARD(HarfBuzz, void, hb_shape, (hb_font_t *font, hb_buffer_t *buffer, const hb_feature_t *features, unsigned int num_features), (font, buffer, features, num_features), void())
TW_FORWARD(HarfBuzz, hb_unicode_funcs_t *, hb_unicode_funcs_get_default, (void), (), nullptr)
TW_FORWARD(HarfBuzz, hb_unicode_general_category_t, hb_unicode_general_category, (hb_unicode_funcs_t *ufuncs, hb_codepoint_t unicode), (ufuncs, unicode), HB_UNICODE_GENERAL_CATEGORY_UNASSIGNED)
TW_FORWARD(HarfBuzz, hb_script_t, hb_unicode_script, (hb_unicode_funcs_t *ufuncs, hb_codepoint_t unicode), (ufuncs, unicode), HB_SCRIPT_UNKNOWN)

TW_FORWARD(FriBidi, void, fribidi_get_bidi_types, (const FriBidiChar *str, const FriBidiStrIndex len, FriBidiCharType *btypes), (str, len, btypes), void())
TW_FORWARD(FriBidi, void, fribidi_get_bracket_types, (const FriBidiChar *str, const FriBidiStrIndex len, const FriBidiCharType *types, FriBidiBracketType *btypes), (str, len, types, btypes), void())
TW_FORWARD(FriBidi, FriBidiLevel, fribidi_get_par_embedding_levels_ex, (const FriBidiCharType *bidi_types, const FriBidiBracketType *bracket_types, const FriBidiStrIndex len, FriBidiParType *pbase_dir, FriBidiLevel *embedding_levels), (bidi_types, bracket_types, len, pbase_dir, embedding_levels), 0)

TW_FORWARD(Fontconfig, FcConfig *, FcInitLoadConfigAndFonts, (void), (), nullptr)
TW_FORWARD(Fontconfig, void, FcConfigDestroy, (FcConfig *config), (config), void())
TW_FORWARD(Fontconfig, FcPattern *, FcPatternCreate, (void), (), nullptr)
TW_FORWARD(Fontconfig, void, FcPatternDestroy, (FcPattern *p), (p), void())
TW_FORWARD(Fontconfig, FcCharSet*, FcCharSetCreate, (void), (), nullptr)
TW_FORWARD(Fontconfig, void, FcCharSetDestroy, (FcCharSet *fcs), (fcs), void())
TW_FORWARD(Fontconfig, FcBool, FcCharSetAddChar, (FcCharSet *fcs, FcChar32 ucs4), (fcs, ucs4), FcFalse)
TW_FORWARD(Fontconfig, FcBool, FcCharSetHasChar, (const FcCharSet *fcs, FcChar32 ucs4), (fcs, ucs4), FcFalse)
TW_FORWARD(Fontconfig, FcBool, FcPatternAddCharSet, (FcPattern *p, const char *object, const FcCharSet *c), (p, object, c), FcFalse)
TW_FORWARD(Fontconfig, FcBool, FcPatternAddBool, (FcPattern *p, const char *object, FcBool b), (p, object, b), FcFalse)
TW_FORWARD(Fontconfig, FcBool, FcConfigSubstitute, (FcConfig *config, FcPattern *p, FcMatchKind kind), (config, p, kind), FcFalse)
TW_FORWARD(Fontconfig, void, FcDefaultSubstitute, (FcPattern *pattern), (pattern), void())
TW_FORWARD(Fontconfig, FcPattern *, FcFontMatch, (FcConfig *config, FcPattern *p, FcResult *result), (config, p, result), nullptr)
TW_FORWARD(Fontconfig, FcResult, FcPatternGetString, (const FcPattern *p, const char *object, int n, FcChar8 ** s), (p, object, n, s), FcResultNoMatch)
TW_FORWARD(Fontconfig, FcResult, FcPatternGetInteger, (const FcPattern *p, const char *object, int n, int *i), (p, object, n, i), FcResultNoMatch)
TW_FORWARD(Fontconfig, FcResult, FcPatternGetCharSet, (const FcPattern *p, const char *object, int n, FcCharSet **c), (p, object, n, c), FcResultNoMatch)

// Without HarfBuzz a buffer holds no glyphs: the length says so too.
extern "C" hb_glyph_info_t* hb_buffer_get_glyph_infos(hb_buffer_t* buffer, unsigned int* length) {
    // Written out rather than made with TW_FORWARD because the fallback has to write through
    // length as well as return a value. The address is still looked up once and kept, null
    // included.
    static const auto real = reinterpret_cast<decltype(&hb_buffer_get_glyph_infos)>(
        ::Tarnwick::TextLibrary::Symbol(::Tarnwick::TextLibrary::Which::HarfBuzz, "hb_buffer_get_glyph_infos"));
    // With the library present both arguments pass through untouched, a null length included.
    if (real) return real(buffer, length);
    // HarfBuzz accepts a null length, so the fallback must too. Writing 0 matters to a caller that
    // loops up to length: its variable may be uninitialised, and the pointer returned with it is
    // null.
    if (length) *length = 0;
    return nullptr;
}

// HarfBuzz gives the position array the same length as the glyph info array, and callers usually
// walk both with one index. This fallback therefore reports the same empty result as the one
// above; change the two together.
extern "C" hb_glyph_position_t* hb_buffer_get_glyph_positions(hb_buffer_t* buffer, unsigned int* length) {
    static const auto real = reinterpret_cast<decltype(&hb_buffer_get_glyph_positions)>(
        ::Tarnwick::TextLibrary::Symbol(::Tarnwick::TextLibrary::Which::HarfBuzz, "hb_buffer_get_glyph_positions"));
    if (real) return real(buffer, length);
    if (length) *length = 0;
    return nullptr;
}
