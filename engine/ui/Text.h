#pragma once
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace Tarnwick {

// A text label: UTF-8 text in its rectangle, wrapped at word boundaries when `wrap` is set.
class Text : public Graphic {
public:
    static void Describe(Fields<Text>& f) {
        f.Base<Graphic>()
            .Field("text", &Text::text)
            .Field("font", &Text::font)
            .Field("font_size", &Text::font_size)
            .Field("alignment", &Text::alignment)
            .Field("wrap", &Text::wrap)
            .Field("line_spacing", &Text::line_spacing);
    }

    std::string text;
    const Font* font = nullptr;  // none: Font::Default()
    float font_size = 32.f;      // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float line_spacing = 1.f;

    void SetText(const std::string& t) { text = t; }
    const std::string& GetText() const { return text; }
    const Font* UsedFont() const { return font ? font : Font::Default(); }
    // The glyphs as they would be drawn in rect.
    TextLayout Layout(const UIRect& rect, float pixels_per_unit = 1.f) const;

    void BuildMesh(UIMesh& mesh, const UIRect& rect, const Color& color,
                   const UIDrawContext& ctx) const override;
};

}  // namespace Tarnwick
