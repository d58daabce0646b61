#pragma once
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace Tarnwick {

// A text label: UTF-8 text in its rectangle, wrapped at word boundaries when `wrap` is set,
// shaped and ordered for every script the fonts cover. Glyphs come from the shared
// distance-field atlas, so the label is sharp at any size, and `outline_*` and `shadow_*` draw
// from the same pictures.
class Text : public Graphic {
public:
    static void Describe(Fields<Text>& f) {
        f.Base<Graphic>()
            .Field("text", &Text::text)
            .Field("font", &Text::font)
            .Field("font_size", &Text::font_size)
            .Field("alignment", &Text::alignment)
            .Field("wrap", &Text::wrap)
            .Field("line_spacing", &Text::line_spacing)
            .Field("rich_text", &Text::rich_text)
            .Field("best_fit", &Text::best_fit)
            .Field("min_size", &Text::min_size)
            .Field("ellipsis", &Text::ellipsis)
            .Field("tab_width", &Text::tab_width)
            .Field("outline_color", &Text::outline_color)
            .Field("outline_width", &Text::outline_width)
            .Field("shadow_color", &Text::shadow_color)
            .Field("shadow_offset", &Text::shadow_offset);
    }

    std::string text;
    const Font* font = nullptr;  // none: Font::Default()
    float font_size = 32.f;      // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float line_spacing = 1.f;
    bool rich_text = true;       // <color=#rrggbb>...</color> colours a part
    bool best_fit = false;       // shrinks down to min_size until the text fits its rectangle
    float min_size = 10.f;
    bool ellipsis = false;       // text that does not fit ends with "…"
    float tab_width = 4.f;       // tab stops, in widths of a space
    Color outline_color = Color::Black();
    float outline_width = 0.f;   // canvas units around each glyph; 0: none
    Color shadow_color{0.f, 0.f, 0.f, 0.5f};
    Vec2 shadow_offset{0.f};     // canvas units; zero: no shadow

    void SetText(const std::string& t) { text = t; }
    const std::string& GetText() const { return text; }
    const Font* UsedFont() const { return font ? font : Font::Default(); }
    // The glyphs as they would be drawn in rect (laid out again only when something changed).
    TextLayout Layout(const UIRect& rect, float pixels_per_unit = 1.f) const;

    void BuildMesh(UIMesh& mesh, const UIRect& rect, const Color& color,
                   const UIDrawContext& ctx) const override;

private:
    TextLayoutSettings Settings(float pixels_per_unit) const;
    const TextLayout& Cached(const UIRect& rect) const;

    struct Cache {
        std::string text;
        UIRect rect;
        TextLayoutSettings settings;
        const Font* font = nullptr;
        uint64_t generation = 0;
        bool valid = false;
        TextLayout layout;
    };
    mutable Cache cache_;
};

}  // namespace Tarnwick
