#pragma once
#include <string>

#include "engine/core/MathUtil.h"

namespace Tarnwick {

// A saved 3D position, copied field by field from and to a vector.
struct Vector3Data {
    float x = 0.f, y = 0.f, z = 0.f;

    Vector3Data() = default;
    Vector3Data(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3Data(const Vec3& v) : x(v.x), y(v.y), z(v.z) {}
    operator Vec3() const { return {x, y, z}; }
    bool operator==(const Vector3Data&) const = default;

    // "[x, y, z]"
    std::string ToString() const;
};

}  // namespace Tarnwick
