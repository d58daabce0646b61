/*
 * Registers a graphic with its object's rectangle, works out its final colour and supplies the
 * plain quad drawn when a subclass builds no mesh of its own.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace Tarnwick {

void Graphic::OnCreate() {
    RectTransform::On(GetSceneObject()).AddPart(this, RectTransform::kGraphicPart, this);
}

RectTransform* Graphic::Rect() const {
    return GetComponent<RectTransform>();
}

// The factors only multiply, so each can dim but not replace another: alpha 0.8 with tint 0.5 and
// group alpha 0.5 gives 0.2.
Color Graphic::DrawColor() const {
    Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    if (material) {
        c.r *= material->color.r;
        c.g *= material->color.g;
        c.b *= material->color.b;
        c.a *= material->color.a;
    }
    c.a *= CanvasGroup::AlphaOf(GetSceneObject());
    return c;
}

void Graphic::BuildMesh(UIMesh& mesh, const UIRect& rect, const Color& c, const UIDrawContext&) const {
    mesh.SetTexture(UITextureKind::None, nullptr);
    mesh.AddQuad(rect.min, rect.max, Vec2(0.f), Vec2(1.f), c);
}

}  // namespace Tarnwick
