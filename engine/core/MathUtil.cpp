/*
 * Vector, angle and rotation helpers built on glm. Degenerate input such as a zero vector or equal
 * range ends mostly gets a defined result instead of a division by zero. Interpolation factors go
 * through Clamp01, and the angle helpers build on DeltaAngle. Angles are in degrees, except in the
 * vector RotateTowards, which takes radians. The only state is the velocity that SmoothDamp's
 * caller keeps between calls.
 */
#include "engine/core/MathUtil.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace Tarnwick::Math {

Vec3 Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > kEpsilon ? v / len : Vec3(0.f);
}

Vec2 Normalized(const Vec2& v) {
    float len = glm::length(v);
    return len > kEpsilon ? v / len : Vec2(0.f);
}

float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}
float FlatDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Flat(a - b));
}

float Angle(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the cosine slightly past 1, where acos gives NaN.
    float d = std::clamp(glm::dot(a, b) / denom, -1.f, 1.f);
    return std::acos(d) * kRad2Deg;
}

// Positive when the turn from a to b is counter-clockwise about axis: +X to +Y about +Z is 90,
// about -Z it is -90.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    float angle = Angle(a, b);
    float sign = glm::dot(axis, glm::cross(a, b)) < 0.f ? -1.f : 1.f;
    return angle * sign;
}

int RoundToInt(float value) {
    // Casting NaN or a float beyond int's range is undefined: NaN gives 0, the rest saturates.
    if (!(value == value)) return 0;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    float r = std::nearbyint(value);
    if (r >= 2147483648.f) return INT_MAX;
    if (r <= -2147483648.f) return INT_MIN;
    return static_cast<int>(r);
}

float Clamp01(float t) {
    return std::clamp(t, 0.f, 1.f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

// Also works for a descending range: a 10, b 0, value 2.5 gives 0.75.
float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.f;
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float max_delta) {
    if (std::fabs(target - current) <= max_delta) return target;
    return current + (target > current ? max_delta : -max_delta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float max_delta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    if (dist <= max_delta || dist == 0.f) return target;
    return current + d / dist * max_delta;
}

// Shortest signed turn, above -180 and up to 180. From 350 to 10, fmod leaves -340, which becomes
// 20.
float DeltaAngle(float current, float target) {
    float delta = std::fmod(target - current, 360.f);
    if (delta < 0.f) delta += 360.f;
    if (delta > 180.f) delta -= 360.f;
    return delta;
}

float MoveTowardsAngle(float current, float target, float max_delta) {
    float delta = DeltaAngle(current, target);
    if (-max_delta < delta && delta < max_delta) return target;
    // Steps towards current + delta, not target, so the path crosses the 0/360 seam the short way:
    // 350 towards 10 by 5 gives 355. The result is not wrapped.
    return MoveTowards(current, current + delta, max_delta);
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// The classic critically damped spring approximation (Game Programming Gems 4, 1.10).
float SmoothDamp(float current, float target, float& velocity, float smooth_time, float delta_time,
                 float max_speed) {
    smooth_time = std::max(0.0001f, smooth_time);
    float omega = 2.f / smooth_time;
    float x = omega * delta_time;
    // Rational approximation of e^-x, which stays between 0 and 1 for any x from 0 up, so long
    // frames remain stable. From 0 to 10 at rest, with smooth_time 1 and delta_time 0.1, x is 0.2
    // and exp about 0.819; output is about 0.17 and velocity about 3.28.
    float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original_target = target;
    float max_change = max_speed * smooth_time;
    change = std::clamp(change, -max_change, max_change);
    target = current - change;
    float temp = (velocity + omega * change) * delta_time;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((original_target - current > 0.f) == (output > original_target)) {
        output = original_target;
        velocity = delta_time > 0.f ? (output - original_target) / delta_time : 0.f;
    }
    return output;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time, float delta_time,
                float max_speed) {
    smooth_time = std::max(0.0001f, smooth_time);
    float omega = 2.f / smooth_time;
    float x = omega * delta_time;
    float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original_target = target;
    float max_change = max_speed * smooth_time;
    float len = glm::length(change);
    // Limits the length, not each component, so the direction of travel is kept.
    if (len > max_change) change = change / len * max_change;
    Vec3 clamped_target = current - change;
    Vec3 temp = (velocity + omega * change) * delta_time;
    velocity = (velocity - omega * temp) * exp;
    Vec3 output = clamped_target + (change + temp) * exp;
    // Positive once output lies beyond the target as seen from current.
    if (glm::dot(original_target - current, output - original_target) > 0.f) {
        output = original_target;
        velocity = delta_time > 0.f ? (output - original_target) / delta_time : Vec3(0.f);
    }
    return output;
}

Quat Euler(const Vec3& deg) {
    Vec3 r = deg * kDeg2Rad;
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    // The rightmost factor acts first: roll about Z, then pitch about X, then yaw about Y.
    // EulerAngles depends on this order.
    return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& q) {
    // Inverse of Euler(): rotation matrix R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes by column, then row. For this rotation order the element is minus the sine of
    // the X angle.
    float sx = std::clamp(-m[2][1], -1.f, 1.f);  // element (row 1, col 2)
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With pitch at 90 degrees up or down, yaw and roll turn about the same axis and cannot be
        // told apart. Roll is set to 0 and yaw takes both: Euler(90, 30, 10) reads back as about
        // (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float deg) {
        float d = std::fmod(deg, 360.f);
        if (d < 0.f) d += 360.f;
        // Adding 360 to a tiny negative angle can round to exactly 360, which must become 0.
        if (d >= 360.f) d -= 360.f;
        return d;
    };
    return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Normalized(axis);
    if (n == Vec3(0.f)) return kIdentity;
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

// up is only a hint: the real up is rebuilt perpendicular to forward. Looking along -Z with +Y up
// gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalized(forward);
    if (f == Vec3(0.f)) return kIdentity;
    Vec3 r = Normalized(glm::cross(f, up));
    if (r == Vec3(0.f)) {
        // up is parallel to forward: pick any perpendicular right.
        r = Normalized(glm::cross(f, std::fabs(f.y) < 0.9f ? kUp : Vec3(0, 0, 1)));
    }
    Vec3 u = glm::cross(r, f);
    glm::mat3 m(r, u, -f);  // columns: local +X, +Y, +Z (forward is -Z)
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
    // The dot product is the cosine of half the angle, hence the doubling. Angles below about 0.16
    // degrees count as 0.
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

Quat RotateTowards(const Quat& from, const Quat& to, float max_degrees) {
    float angle = Angle(from, to);
    // Also keeps the division by angle below from dividing by zero.
    if (angle == 0.f) return to;
    // slerp takes the shorter arc, so t along it is proportional to the angle.
    Quat b = glm::dot(from, to) < 0.f ? -to : to;
    // With 90 degrees to go and a limit of 30, t is 1/3; a larger limit stops at the target.
    return glm::normalize(glm::slerp(from, b, std::min(1.f, max_degrees / angle)));
}

Vec3 RotateTowards(const Vec3& current, const Vec3& target, float max_radians, float max_magnitude) {
    float len_c = glm::length(current), len_t = glm::length(target);
    // A near-zero vector has no usable direction, so the step is a straight line.
    if (len_c < kEpsilon || len_t < kEpsilon) return MoveTowards(current, target, max_magnitude);
    Vec3 a = current / len_c, b = target / len_t;
    float angle = std::acos(std::clamp(glm::dot(a, b), -1.f, 1.f));
    Vec3 dir = b;
    if (angle > max_radians) {
        Vec3 axis = glm::cross(a, b);
        // Opposite vectors have a zero cross product; any axis perpendicular to a will do for the
        // turn.
        if (glm::length(axis) < kEpsilon) axis = glm::cross(a, std::fabs(a.y) < 0.9f ? kUp : Vec3(1, 0, 0));
        dir = glm::angleAxis(max_radians, glm::normalize(axis)) * a;
    }
    // Length changes separately from direction, under its own limit.
    float len = MoveTowards(len_c, len_t, max_magnitude);
    return dir * len;
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    if (a == Vec3(0.f) || b == Vec3(0.f)) return kIdentity;
    float d = glm::dot(a, b);
    if (d > 1.f - 1e-6f) return kIdentity;
    // For opposite directions the axis is undefined, so a half turn about some perpendicular is
    // used. If a lies along X, the first cross product vanishes and Y serves instead.
    if (d < -1.f + 1e-6f) {
        Vec3 axis = glm::cross(a, Vec3(1, 0, 0));
        if (glm::length(axis) < kEpsilon) axis = glm::cross(a, Vec3(0, 1, 0));
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    return glm::rotation(a, b);
}

}  // namespace Tarnwick::Math
