#pragma once
#include <string>

#include "engine/core/MathUtil.h"

namespace Tarnwick {

// A saved rotation, copied field by field from and to a quaternion.
struct QuaternionData {
    float x = 0.f, y = 0.f, z = 0.f, w = 0.f;

    QuaternionData() = default;
    QuaternionData(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    QuaternionData(const Quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    operator Quat() const { return Quat(w, x, y, z); }
    bool operator==(const QuaternionData&) const = default;

    // "[x, y, z, w]"
    std::string ToString() const;
};

}  // namespace Tarnwick
