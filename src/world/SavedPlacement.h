#pragma once
#include <cmath>

#include "engine/core/MathUtil.h"
#include "state/QuaternionData.h"
#include "state/Vector3Data.h"

namespace Tarnwick {

// A placement read from a save file, made safe to spawn at: false for a position that is not
// finite; a rotation of zero length (or not finite) becomes the identity, others are normalised.
inline bool SavedPlacement(const Vector3Data& saved_pos, const QuaternionData& saved_rot, Vec3& pos, Quat& rot) {
    pos = saved_pos;
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) return false;
    Quat q = saved_rot;
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    rot = (std::isfinite(len2) && len2 > 1e-12f) ? q / std::sqrt(len2) : Math::kIdentity;
    return true;
}

}  // namespace Tarnwick
