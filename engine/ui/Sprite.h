#pragma once
#include "engine/content/Asset.h"
#include "engine/content/Fields.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class Texture;

// The part of a sprite's texture that is drawn, ready for building triangles.
struct SpriteFrame {
    const Texture* texture = nullptr;  // none: plain colour
    Vec2 uv_min{0.f}, uv_max{1.f};
    Vec4 border{0.f};      // nine-slice borders in pixels: left, bottom, right, top
    Vec2 pixel_size{0.f};  // size of the region in pixels (0: unknown)
    float pixels_per_unit = 1.f;
};

// A region of a texture (a whole picture, or one cell of an atlas such as the item icons),
// with optional nine-slice borders. `rect` is x, y, width, height in pixels from the
// picture's top-left corner, as image editors show it; a zero size means the whole picture.
class Sprite : public Asset {
public:
    static void Describe(Fields<Sprite>& f);

    const Texture* texture = nullptr;
    Vec4 rect{0.f};
    Vec4 border{0.f};
    float pixels_per_unit = 1.f;

    SpriteFrame Frame() const;
    // Size of the region in pixels.
    Vec2 PixelSize() const;
    void OnLoaded(ReadContext& ctx) override;
};

}  // namespace Tarnwick
