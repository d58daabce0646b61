#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace Tarnwick {

// How an image fills its rectangle: stretched, nine-sliced (corners keep their size), or
// filled part way (bars, dials).
enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
TW_ENUM_NAMES(ImageType, {"Simple", 0}, {"Sliced", 1}, {"Filled", 2})

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
TW_ENUM_NAMES(FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2})

// A sprite or a plain colour inside the element's rectangle.
class Image : public Graphic {
public:
    static void Describe(Fields<Image>& f) {
        f.Base<Graphic>()
            .Field("sprite", &Image::sprite)
            .Field("image_type", &Image::image_type)
            .Field("fill_method", &Image::fill_method)
            .Field("fill_origin", &Image::fill_origin)
            .Field("fill_amount", &Image::fill_amount)
            .Field("fill_clockwise", &Image::fill_clockwise)
            .Field("fill_center", &Image::fill_center)
            .Field("preserve_aspect", &Image::preserve_aspect);
    }

    const Sprite* sprite = nullptr;  // none: plain colour
    ImageType image_type = ImageType::Simple;
    FillMethod fill_method = FillMethod::Horizontal;
    // Where filling starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fill_origin = 0;
    float fill_amount = 1.f;  // 0..1
    bool fill_clockwise = true;
    bool fill_center = true;  // sliced: draw the middle cell
    bool preserve_aspect = false;

    void SetFillAmount(float amount) { fill_amount = Math::Clamp01(amount); }
    // The sprite's region, or a plain white one.
    SpriteFrame Frame() const;
    // Where the picture goes inside rect (smaller than rect with preserve_aspect).
    UIRect DrawRect(const UIRect& rect) const;

    void BuildMesh(UIMesh& mesh, const UIRect& rect, const Color& color,
                   const UIDrawContext& ctx) const override;
};

// Triangle builders behind Image, usable by other graphics.
namespace UIShapes {
void Simple(UIMesh& mesh, const UIRect& rect, const SpriteFrame& f, const Color& c);
// Border sizes in local units are border pixels / pixels_per_unit, shrunk when they would overlap.
void Sliced(UIMesh& mesh, const UIRect& rect, const SpriteFrame& f, const Color& c, bool fill_center);
void Filled(UIMesh& mesh, const UIRect& rect, const SpriteFrame& f, const Color& c, FillMethod method,
            int origin, float amount, bool clockwise);
}  // namespace UIShapes

}  // namespace Tarnwick
