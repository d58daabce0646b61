#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/ui/UIRect.h"

namespace Tarnwick {

class UIMesh;

// Clips everything drawn by the element's descendants to the element's rectangle (a scrolling
// list, a text box that must not spill), in screen and world canvases alike.
class RectMask : public Component {
public:
    static void Describe(Fields<RectMask>& f) { f.Field("padding", &RectMask::padding); }

    Vec4 padding{0.f};  // left, bottom, right, top: shrinks the clipping rectangle

    // The clipping rectangle in the element's own space, from its rectangle.
    UIRect Area(const UIRect& rect) const;

    // Cuts the mesh's triangles to the part inside area; to_mask takes mesh positions into the
    // space the area is given in (an affine map in the canvas plane).
    static void Clip(UIMesh& mesh, const Mat4& to_mask, const UIRect& area);

protected:
    void OnCreate() override;
};

}  // namespace Tarnwick
