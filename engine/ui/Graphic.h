#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UIRect.h"

namespace Tarnwick {

class RectTransform;

// What a graphic needs to know about where it is drawn.
struct UIDrawContext {
    float pixels_per_unit = 1.f;  // screen pixels per canvas unit, for crisp text
};

// Something drawn on a canvas inside its rectangle: the base of images and text labels.
class Graphic : public Component {
public:
    static void Describe(Fields<Graphic>& f) {
        f.Field("color", &Graphic::color)
            .Field("raycast_target", &Graphic::raycast_target)
            .Field("material", &Graphic::material);
    }

    Color color = Color::White();
    bool raycast_target = true;  // false: the pointer passes through it
    const Material* material = nullptr;  // its colour multiplies the graphic's; none: plain

    RectTransform* Rect() const;
    // A multiplier on `color` that buttons use for their states, so content colours stay.
    void SetTint(const Color& tint) { tint_ = tint; }
    const Color& Tint() const { return tint_; }
    // color x tint x the canvas groups' alpha.
    Color DrawColor() const;

    // Appends this graphic's triangles, in its rectangle's local space. Default: a plain quad.
    virtual void BuildMesh(UIMesh& mesh, const UIRect& rect, const Color& color,
                           const UIDrawContext& ctx) const;
    // Whether a local point inside the rectangle counts as a hit. Default: true.
    virtual bool HitLocal(const Vec2& local) const { return true; }

protected:
    // Creation: registers with the object's rectangle (adding one when missing), which is how
    // canvases find their graphics; an override must call it.
    void OnCreate() override;

private:
    Color tint_ = Color::White();
};

}  // namespace Tarnwick
