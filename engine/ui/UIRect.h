#pragma once
#include <algorithm>

#include "engine/core/MathUtil.h"

namespace Tarnwick {

// An axis-aligned rectangle of the interface, min corner bottom-left (y up).
struct UIRect {
    Vec2 min{0.f};
    Vec2 max{0.f};

    static UIRect FromPositionSize(const Vec2& position, const Vec2& size) {
        return {position, position + size};
    }
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    // Edges count as inside.
    bool Contains(const Vec2& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    // The point at normalised coordinates (0,0 bottom-left, 1,1 top-right).
    Vec2 PointAt(const Vec2& t) const { return min + (max - min) * t; }
    bool operator==(const UIRect&) const = default;
};

}  // namespace Tarnwick
