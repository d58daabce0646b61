#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/Font.h"
#include "engine/ui/LayoutDriver.h"

namespace Tarnwick {

enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
TW_ENUM_NAMES(GridConstraint, {"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2})

// Places the active child rectangles in a grid of equal cells, row by row from the top-left
// (slot bars). With `Flexible` as many columns fit as the width allows.
class GridLayout : public Component, public LayoutDriver {
public:
    static void Describe(Fields<GridLayout>& f) {
        f.Field("cell_size", &GridLayout::cell_size)
            .Field("spacing", &GridLayout::spacing)
            .Field("padding", &GridLayout::padding)
            .Field("constraint", &GridLayout::constraint)
            .Field("constraint_count", &GridLayout::constraint_count)
            .Field("child_alignment", &GridLayout::child_alignment);
    }

    Vec2 cell_size{100.f, 100.f};
    Vec2 spacing{0.f};
    Vec4 padding{0.f};  // left, right, top, bottom
    GridConstraint constraint = GridConstraint::Flexible;
    int constraint_count = 2;
    TextAnchor child_alignment = TextAnchor::UpperLeft;

    // Columns and rows used for n children.
    void GridSize(int n, int& columns, int& rows) const;
    void DriveLayout(Canvas& canvas) override;

protected:
    void OnCreate() override { RegisterDriver(this); }
};

}  // namespace Tarnwick
