#pragma once
#include "engine/core/MathUtil.h"

namespace Tarnwick {

// A half line: origin and direction (unit length when made by the engine).
struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, -1.f};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Tarnwick
