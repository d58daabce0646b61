#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tarnwick {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Conventions of the whole engine: right-handed, +Y up, objects look along -Z (forward),
// +X is their right.
namespace Math {

inline constexpr float kEpsilon = 1e-5f;
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;

inline const Vec3 kForward{0.f, 0.f, -1.f};
inline const Vec3 kRight{1.f, 0.f, 0.f};
inline const Vec3 kUp{0.f, 1.f, 0.f};
inline const Quat kIdentity{1.f, 0.f, 0.f, 0.f};

// Unit vector, or the zero vector when v is too short to have a direction (never NaN).
Vec3 Normalized(const Vec3& v);
Vec2 Normalized(const Vec2& v);
// v with y = 0.
inline Vec3 Flat(const Vec3& v) {
    return {v.x, 0.f, v.z};
}
float Distance(const Vec3& a, const Vec3& b);
float FlatDistance(const Vec3& a, const Vec3& b);
// Unsigned angle between two vectors in degrees; 0 when either is zero.
float Angle(const Vec3& a, const Vec3& b);
// Signed angle from a to b around axis, in degrees.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);

// Nearest integer with halves to even: 12.5 gives 12, 13.5 gives 14, -2.5 gives -2. Values past
// int's range give its ends; NaN gives 0.
int RoundToInt(float value);
float Clamp01(float t);
float Lerp(float a, float b, float t);  // t clamped to 0..1
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float InverseLerp(float a, float b, float value);
float MoveTowards(float current, float target, float max_delta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float max_delta);
// Shortest signed difference of two angles in degrees, in [-180, 180].
float DeltaAngle(float current, float target);
float MoveTowardsAngle(float current, float target, float max_delta);
float LerpAngle(float a, float b, float t);

// Critically damped smoothing towards target; velocity is the caller's state between calls.
float SmoothDamp(float current, float target, float& velocity, float smooth_time, float delta_time,
                 float max_speed = 1e30f);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time, float delta_time,
                float max_speed = 1e30f);

// Rotations.
Quat Euler(const Vec3& degrees);  // yaw (Y) after pitch (X) after roll (Z)
Vec3 EulerAngles(const Quat& q);  // degrees, each in [0, 360)
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
// A zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// Angle between two rotations in degrees.
float Angle(const Quat& a, const Quat& b);
// Turns from towards to by at most max_degrees.
Quat RotateTowards(const Quat& from, const Quat& to, float max_degrees);
// Turns vector current towards target by at most max_radians and changes its length by at most max_magnitude.
Vec3 RotateTowards(const Vec3& current, const Vec3& target, float max_radians, float max_magnitude);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to 0..1
Quat FromToRotation(const Vec3& from, const Vec3& to);

}  // namespace Math
}  // namespace Tarnwick
