/*
 * Places the active child rectangles in equal cells, filled row by row from the top left.
 * DriveLayout collects the children, gets the grid's shape from GridSize, aligns the block within
 * the padded rectangle and then overwrites each child's anchors, size and position, so values set
 * on a child by hand do not last.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Tarnwick {

void GridLayout::GridSize(int n, int& columns, int& rows) const {
    int count = std::max(1, constraint_count);
    if (constraint == GridConstraint::FixedColumnCount) {
        columns = count;
        rows = std::max(1, (n + columns - 1) / columns);
    } else if (constraint == GridConstraint::FixedRowCount) {
        rows = count;
        columns = std::max(1, (n + rows - 1) / rows);
    } else {
        RectTransform* r = GetComponent<RectTransform>();
        float width = r ? r->Size().x - padding.x - padding.y : cell_size.x;
        float step = cell_size.x + spacing.x;
        // n cells need only n - 1 gaps, hence the extra spacing: width 320 with cells of 100 and
        // gaps of 10 gives 330 / 110 = 3 columns. The small term absorbs float rounding.
        columns = step > 0.f ? std::max(1, int(std::floor((width + spacing.x + 1e-3f) / step))) : 1;
        rows = std::max(1, (n + columns - 1) / columns);
    }
}

void GridLayout::DriveLayout(Canvas&) {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    std::vector<RectTransform*> children;
    for (Transform* t : GetTransform().Children()) {
        SceneObject& o = t->GetSceneObject();
        if (!o.ActiveSelf()) continue;
        if (RectTransform* r = o.GetComponent<RectTransform>()) children.push_back(r);
    }
    int n = int(children.size());
    if (n == 0) return;
    int columns = 1, rows = 1;
    GridSize(n, columns, rows);
    int used_columns = std::min(columns, n);
    Vec2 content(used_columns * cell_size.x + (used_columns - 1) * spacing.x,
                 rows * cell_size.y + (rows - 1) * spacing.y);
    Vec2 size = self->Size();
    // Padding is left, right, top, bottom. Room may be negative, and the overflow is then shared
    // out by the same alignment.
    Vec2 room(size.x - padding.x - padding.y - content.x, size.y - padding.z - padding.w - content.y);
    // Value 5 gives column 2 and row 1: all spare width and half the spare height go before the
    // grid.
    int col_align = int(child_alignment) % 3, row_align = int(child_alignment) / 3;
    float ox = padding.x + room.x * (col_align * 0.5f);
    float oy = padding.z + room.y * (row_align * 0.5f);
    for (int i = 0; i < n; ++i) {
        int c = i % columns, r = i / columns;
        RectTransform* child = children[i];
        child->anchor_min = child->anchor_max = Vec2(0.f, 1.f);
        child->size_delta = cell_size;
        Vec2 top_left(ox + c * (cell_size.x + spacing.x), -(oy + r * (cell_size.y + spacing.y)));
        // Moves from the cell's top-left corner to the child's pivot: pivot (0.5, 0.5) in a 100 x
        // 40 cell adds (50, -20).
        child->anchored_position =
            top_left + Vec2(child->pivot.x * cell_size.x, -(1.f - child->pivot.y) * cell_size.y);
    }
}

}  // namespace Tarnwick
