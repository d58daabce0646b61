/*
 * Turns a sprite's pixel region into a size, texture coordinates and a positive scale for drawing.
 * Frame takes its size from PixelSize, and OnLoaded checks the region and borders against the
 * texture, reporting errors through the read context without altering the fields.
 */
#include "engine/ui/Sprite.h"

#include "engine/render/Texture.h"

namespace Tarnwick {

void Sprite::Describe(Fields<Sprite>& f) {
    f.Field("texture", &Sprite::texture)
        .Field("rect", &Sprite::rect)
        .Field("border", &Sprite::border)
        .Field("pixels_per_unit", &Sprite::pixels_per_unit);
}

Vec2 Sprite::PixelSize() const {
    if (rect.z > 0.f && rect.w > 0.f) return Vec2(rect.z, rect.w);
    return texture ? Vec2(float(texture->Width()), float(texture->Height())) : Vec2(0.f);
}

SpriteFrame Sprite::Frame() const {
    SpriteFrame f;
    f.texture = texture;
    f.border = border;
    f.pixels_per_unit = pixels_per_unit > 0.f ? pixels_per_unit : 1.f;
    f.pixel_size = PixelSize();
    if (texture && texture->Width() > 0 && texture->Height() > 0 && rect.z > 0.f && rect.w > 0.f) {
        float w = float(texture->Width()), h = float(texture->Height());
        // rect counts from the top-left; texture rows run bottom-up, so v flips.
        f.uv_min = Vec2(rect.x / w, 1.f - (rect.y + rect.w) / h);
        // A 64 x 64 cell at x 64, y 0 of a 256 x 256 texture gets u from 0.25 to 0.5 and v from
        // 0.75 to 1.
        f.uv_max = Vec2((rect.x + rect.z) / w, 1.f - rect.y / h);
    }
    return f;
}

void Sprite::OnLoaded(ReadContext& ctx) {
    if (!texture) return;
    if (rect.z < 0.f || rect.w < 0.f || rect.x < 0.f || rect.y < 0.f || rect.x + rect.z > texture->Width() ||
        rect.y + rect.w > texture->Height()) {
        ctx.field = "rect";
        ctx.Error(0, "rect lies outside the " + std::to_string(texture->Width()) + "x" +
                         std::to_string(texture->Height()) + " texture");
    }
    Vec2 size = PixelSize();
    // Opposite borders may meet but not cross: 10 and 22 pass in a region 32 wide, 10 and 23 do
    // not.
    if (border.x < 0.f || border.y < 0.f || border.z < 0.f || border.w < 0.f ||
        border.x + border.z > size.x || border.y + border.w > size.y) {
        ctx.field = "border";
        ctx.Error(0, "borders overlap or are negative");
    }
}

}  // namespace Tarnwick
