/*
 * Two layout drivers overwrite the RectTransform of their own object when DriveLayout is called
 * with a canvas. One stretches the anchors over the screen's safe area, the other switches between
 * a portrait set and a set captured from the rectangle itself. Both register from OnCreate, which
 * adds the driver as a part of that RectTransform.
 */
#include "engine/ui/SafeArea.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIScreen.h"

namespace Tarnwick {

void SafeArea::DriveLayout(Canvas& canvas) {
    RectTransform* r = GetComponent<RectTransform>();
    if (!r || !canvas.IsScreenSpace()) return;
    Vec2 screen = UIScreen::Size();
    UIRect safe = UIScreen::SafeArea();
    // Anchors are fractions of the screen: a safe area from x 120 to 2280 on a screen 2400 wide
    // gives 0.05 and 0.95.
    r->anchor_min = safe.min / screen;
    r->anchor_max = safe.max / screen;
    r->anchored_position = Vec2(0.f);
    r->size_delta = Vec2(0.f);
}

namespace {
RectSettings Capture(const RectTransform& r) {
    return {r.anchor_min, r.anchor_max, r.anchored_position, r.size_delta, r.pivot};
}
void Apply(RectTransform& r, const RectSettings& s) {
    r.anchor_min = s.anchor_min;
    r.anchor_max = s.anchor_max;
    r.anchored_position = s.anchored_position;
    r.size_delta = s.size_delta;
    r.pivot = s.pivot;
}
}  // namespace

void LayoutDriver::RegisterDriver(Component* self) {
    RectTransform::On(self->GetSceneObject()).AddPart(self, RectTransform::kDriverPart, this);
}

void OrientationLayout::OnCreate() {
    RegisterDriver(this);
    if (RectTransform* r = GetComponent<RectTransform>()) {
        landscape_ = Capture(*r);
        captured_ = true;
    }
}

void OrientationLayout::DriveLayout(Canvas& canvas) {
    RectTransform* r = GetComponent<RectTransform>();
    if (!r) return;
    // Covers an object that had no RectTransform in OnCreate. The capture must come before Apply,
    // or portrait values would be stored as the landscape ones.
    if (!captured_) {
        landscape_ = Capture(*r);
        captured_ = true;
    }
    Apply(*r, canvas.IsPortrait() ? portrait : landscape_);
    GridLayout* grid = GetComponent<GridLayout>();
    if (!grid || portrait_grid.cell_size == Vec2(0.f)) return;
    if (!grid_captured_) {
        landscape_grid_ = {grid->cell_size, grid->spacing, grid->constraint, grid->constraint_count};
        grid_captured_ = true;
    }
    const GridSettings& g = canvas.IsPortrait() ? portrait_grid : landscape_grid_;
    grid->cell_size = g.cell_size;
    grid->spacing = g.spacing;
    grid->constraint = g.constraint;
    grid->constraint_count = g.constraint_count;
}

}  // namespace Tarnwick
