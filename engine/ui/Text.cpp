/*
 * Lays out a label's text and turns the result into quads for a UI mesh. BuildMesh goes through
 * Cached, which asks the font for a new layout when the text, rectangle, font, settings or font
 * generation differ from the last ones. It then looks the glyphs up in the atlas and adds shadow,
 * outline and fill, in that order, from the same quads.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"
#include "engine/ui/GlyphAtlas.h"

namespace Tarnwick {

TextLayoutSettings Text::Settings(float pixels_per_unit) const {
    TextLayoutSettings s;
    s.font_size = font_size > 0.f ? font_size : 1.f;
    s.pixels_per_unit = pixels_per_unit;
    s.alignment = alignment;
    s.wrap = wrap;
    s.line_spacing = line_spacing;
    s.rich_text = rich_text;
    s.best_fit = best_fit;
    s.min_size = min_size;
    s.ellipsis = ellipsis;
    s.tab_width = tab_width;
    // The pack the label's font came from, else the running one.
    if (font && font->Store())
        s.pack = font->Store();
    else if (Engine* e = Engine::Current())
        s.pack = &e->Content();
    return s;
}

// The returned reference points into the mutable cache, so a later call with other input replaces
// what it shows. A setting newly filled in by Settings belongs in this comparison too, or changing
// it would leave the old layout in use.
const TextLayout& Text::Cached(const UIRect& rect) const {
    const Font* f = UsedFont();
    TextLayoutSettings s = Settings(1.f);
    const TextLayoutSettings& c = cache_.settings;
    bool same = cache_.valid && cache_.font == f && cache_.generation == Font::Generation() &&
                cache_.rect == rect && cache_.text == text && c.font_size == s.font_size &&
                c.alignment == s.alignment && c.wrap == s.wrap && c.line_spacing == s.line_spacing &&
                c.rich_text == s.rich_text && c.best_fit == s.best_fit && c.min_size == s.min_size &&
                c.ellipsis == s.ellipsis && c.tab_width == s.tab_width && c.pack == s.pack;
    if (!same) {
        cache_.text = text;
        cache_.rect = rect;
        cache_.settings = s;
        cache_.font = f;
        cache_.generation = Font::Generation();
        cache_.valid = true;
        cache_.layout = f ? f->Layout(text, rect, s) : TextLayout{};
    }
    return cache_.layout;
}

TextLayout Text::Layout(const UIRect& rect, float pixels_per_unit) const { return Cached(rect); }

void Text::BuildMesh(UIMesh& mesh, const UIRect& rect, const Color& c, const UIDrawContext& ctx) const {
    if (text.empty()) return;
    const TextLayout& layout = Cached(rect);
    if (!layout.atlas || layout.quads.empty()) return;
    GlyphAtlas& atlas = *layout.atlas;
    // Places in the atlas may have changed since the layout (evictions): look them up again,
    // which also marks the glyphs as used in this frame.
    std::vector<GlyphAtlas::Entry> entries;
    entries.reserve(layout.quads.size());
    for (const GlyphQuad& q : layout.quads) entries.push_back(q.font ? atlas.Find(*q.font, q.glyph) : GlyphAtlas::Entry{});
    // The em of the label, for turning widths in canvas units into distances in the atlas.
    float em = layout.font_size;
    // The font size spans ascent to descent rather than one em, so it is scaled by units per em
    // over that span, which is kept at 1 or more.
    if (const Font* f = UsedFont()) {
        Vec3 m = f->UnitMetrics();
        em = layout.font_size * float(f->UnitsPerEm()) / std::max(m.x - m.y, 1.f);
    }
    float spread_em = 2.f * GlyphAtlas::kSpread / GlyphAtlas::kEmPixels;
    // Shadow and outline pass false for use_tags, so rich-text colours tint the fill alone.
    auto emit = [&](const Vec2& shift, const Color& tint, bool use_tags) {
        for (size_t i = 0; i < layout.quads.size(); ++i) {
            const GlyphQuad& q = layout.quads[i];
            const GlyphAtlas::Entry& e = entries[i];
            if (!e.visible) continue;
            Color col = tint;
            if (use_tags) col = {tint.r * q.color.r, tint.g * q.color.g, tint.b * q.color.b, tint.a * q.color.a};
            mesh.AddQuad(q.min + shift, q.max + shift, e.uv_min, e.uv_max, col);
        }
    };
    float outline_edge = 0.5f;
    // A lower edge value makes glyphs wider. With an em of 20 and a spread of 0.25 em, a width of
    // 1 gives 0.5 - 1 / 20 / 0.25 = 0.3, and the floor of 0.05 is reached at a width of 2.25.
    if (outline_width > 0.f) outline_edge = std::max(0.05f, 0.5f - outline_width / em / spread_em);
    // The shadow uses the outline's edge, so it is as wide as the outlined glyph.
    if (shadow_offset != Vec2(0.f) && shadow_color.a > 0.f) {
        mesh.SetTexture(UITextureKind::Glyphs, &atlas, outline_edge);
        emit(shadow_offset, {shadow_color.r, shadow_color.g, shadow_color.b, shadow_color.a * c.a}, false);
    }
    if (outline_width > 0.f && outline_color.a > 0.f) {
        mesh.SetTexture(UITextureKind::Glyphs, &atlas, outline_edge);
        emit(Vec2(0.f), {outline_color.r, outline_color.g, outline_color.b, outline_color.a * c.a}, false);
    }
    mesh.SetTexture(UITextureKind::Glyphs, &atlas, 0.5f);
    emit(Vec2(0.f), c, true);
}

}  // namespace Tarnwick
