/*
 * Builds, measures and tests boxes kept as two corners; all tests rely on min not exceeding max on
 * any axis.
 */
#pragma once
#include <algorithm>

#include "engine/core/MathUtil.h"

namespace Tarnwick {

// Axis-aligned box in world space.
struct Bounds {
    Vec3 min{0.f};
    Vec3 max{0.f};

    static Bounds FromCenterSize(const Vec3& center, const Vec3& size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
    bool Contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    // Closed comparison, so boxes that only share a face intersect: x ranges 0..1 and 1..2 do.
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    // Only grows. A default box is the origin point, so growing one keeps the origin inside.
    void Encapsulate(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Bounds& b) {
        Encapsulate(b.min);
        Encapsulate(b.max);
    }
};

}  // namespace Tarnwick
