#include "engine/ui/Text.h"

namespace Tarnwick {

TextLayout Text::Layout(const UIRect& rect, float pixels_per_unit) const {
    const Font* f = UsedFont();
    if (!f) return {};
    TextLayoutSettings s;
    s.font_size = font_size > 0.f ? font_size : 1.f;
    s.pixels_per_unit = pixels_per_unit;
    s.alignment = alignment;
    s.wrap = wrap;
    s.line_spacing = line_spacing;
    return f->Layout(text, rect, s);
}

void Text::BuildMesh(UIMesh& mesh, const UIRect& rect, const Color& c, const UIDrawContext& ctx) const {
    if (text.empty()) return;
    TextLayout layout = Layout(rect, ctx.pixels_per_unit);
    if (!layout.atlas || layout.quads.empty()) return;
    mesh.SetTexture(UITextureKind::Glyphs, layout.atlas);
    for (const GlyphQuad& q : layout.quads) mesh.AddQuad(q.min, q.max, q.uv_min, q.uv_max, c);
}

}  // namespace Tarnwick
