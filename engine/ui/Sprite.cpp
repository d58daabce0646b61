#include "engine/ui/Sprite.h"

namespace Tarnwick {

void Sprite::Describe(Fields<Sprite>& f) {
    f.Field("rect", &Sprite::rect)
        .Field("border", &Sprite::border)
        .Field("pixels_per_unit", &Sprite::pixels_per_unit);
}

Vec2 Sprite::PixelSize() const {
    return Vec2(rect.z, rect.w);
}

SpriteFrame Sprite::Frame() const {
    SpriteFrame f;
    f.texture = texture;
    f.border = border;
    f.pixels_per_unit = pixels_per_unit > 0.f ? pixels_per_unit : 1.f;
    f.pixel_size = PixelSize();
    return f;
}

void Sprite::OnLoaded(ReadContext& ctx) {}

}  // namespace Tarnwick
