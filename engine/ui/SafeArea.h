#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/LayoutDriver.h"

namespace Tarnwick {

// Makes its rectangle the screen's safe area, so that what is below it stays clear of notches
// and rounded corners. Put it on a full-screen child of a screen canvas.
class SafeArea : public Component, public LayoutDriver {
public:
    static void Describe(Fields<SafeArea>&) {}
    void DriveLayout(Canvas& canvas) override;

protected:
    void OnCreate() override { RegisterDriver(this); }
};

// Rectangle settings for one orientation.
struct RectSettings {
    static void Describe(Fields<RectSettings>& f) {
        f.Field("anchor_min", &RectSettings::anchor_min)
            .Field("anchor_max", &RectSettings::anchor_max)
            .Field("anchored_position", &RectSettings::anchored_position)
            .Field("size_delta", &RectSettings::size_delta)
            .Field("pivot", &RectSettings::pivot);
    }
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 anchored_position{0.f};
    Vec2 size_delta{100.f, 100.f};
    Vec2 pivot{0.5f, 0.5f};
};

// Grid settings for one orientation; a zero cell size leaves the grid as it is.
struct GridSettings {
    static void Describe(Fields<GridSettings>& f) {
        f.Field("cell_size", &GridSettings::cell_size)
            .Field("spacing", &GridSettings::spacing)
            .Field("constraint", &GridSettings::constraint)
            .Field("constraint_count", &GridSettings::constraint_count);
    }
    Vec2 cell_size{0.f};
    Vec2 spacing{0.f};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraint_count = 2;
};

// Gives its rectangle the `portrait` settings while the canvas is taller than wide, and the
// rectangle's own (landscape) settings otherwise; with `portrait_grid`, the grid layout on the
// same object (listed after this component) changes its cells and columns the same way.
class OrientationLayout : public Component, public LayoutDriver {
public:
    static void Describe(Fields<OrientationLayout>& f) {
        f.Field("portrait", &OrientationLayout::portrait).Field("portrait_grid", &OrientationLayout::portrait_grid);
    }

    RectSettings portrait;
    GridSettings portrait_grid;

    void DriveLayout(Canvas& canvas) override;

protected:
    void OnCreate() override;

private:
    RectSettings landscape_;
    GridSettings landscape_grid_;
    bool captured_ = false;
    bool grid_captured_ = false;
};

}  // namespace Tarnwick
