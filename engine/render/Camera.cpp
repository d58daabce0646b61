/*
 * Computes the camera's matrices and converts between screen points and world space. The camera
 * looks along its local -z axis, and at distance 1 the view reaches tan(fov / 2) up and that times
 * the aspect sideways. The projection matrix and the point conversions clamp the field of view
 * alike; change one clamp and picking no longer matches the picture.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"

namespace Tarnwick {

Camera* Camera::Main() {
    Engine* engine = Engine::Current();
    return engine ? engine->CurrentScene().FindComponent<Camera>() : nullptr;
}

int Camera::PixelWidth() const {
    return Screen::Width();
}

int Camera::PixelHeight() const {
    return Screen::Height();
}

float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Rigid inverse of the camera's placement; scale of the object does not distort the view.
    Mat4 rot = glm::mat4_cast(glm::inverse(t.Rotation()));
    // Reads right to left: the world is moved so that the camera sits at the origin, then turned
    // back by its rotation.
    return rot * glm::translate(Mat4(1.f), -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
    // The clamps keep the matrix finite: an angle of 0 or 180 degrees, a near plane at 0, or a far
    // plane equal to the near one would break the perspective formula.
    float fov = std::clamp(field_of_view, 0.01f, 179.f) * Math::kDeg2Rad;
    float n = std::max(near_plane, 1e-4f);
    float f = std::max(far_plane, n + 1e-3f);
    return glm::perspective(fov, Aspect(), n, f);
}

Ray Camera::ScreenPointToRay(const Vec3& screen_point) const {
    const Transform& t = GetTransform();
    // Normalised device position of the point, then the direction through it in camera space.
    float nx = screen_point.x / static_cast<float>(PixelWidth()) * 2.f - 1.f;
    float ny = screen_point.y / static_cast<float>(PixelHeight()) * 2.f - 1.f;
    float tan_half = std::tan(std::clamp(field_of_view, 0.01f, 179.f) * Math::kDeg2Rad * 0.5f);
    // Not normalised on purpose: with z at -1, scaling by n puts the origin on the flat near
    // plane. At 60 degrees on 800 by 600, the right edge gives x = 1 * 0.577 * 1.333, about 0.77.
    Vec3 local(nx * tan_half * Aspect(), ny * tan_half, -1.f);
    Vec3 dir = Math::Normalized(t.Rotation() * local);
    float n = std::max(near_plane, 1e-4f);
    // The origin on the near plane: `n` along the view axis.
    Vec3 origin = t.Position() + t.Rotation() * (local * n);
    return {origin, dir};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Transform& t = GetTransform();
    Vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    float depth = -local.z;
    float tan_half = std::tan(std::clamp(field_of_view, 0.01f, 179.f) * Math::kDeg2Rad * 0.5f);
    // Avoids dividing by zero for points level with the camera while keeping the side they are on.
    // The z returned is the true distance, and behind the camera x and y come out mirrored, so
    // test z first.
    if (std::fabs(depth) < 1e-6f) depth = depth < 0.f ? -1e-6f : 1e-6f;
    float nx = local.x / (depth * tan_half * Aspect());
    float ny = local.y / (depth * tan_half);
    return {(nx + 1.f) * 0.5f * static_cast<float>(PixelWidth()),
            (ny + 1.f) * 0.5f * static_cast<float>(PixelHeight()), -local.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen_point) const {
    const Transform& t = GetTransform();
    float nx = screen_point.x / static_cast<float>(PixelWidth()) * 2.f - 1.f;
    float ny = screen_point.y / static_cast<float>(PixelHeight()) * 2.f - 1.f;
    float tan_half = std::tan(std::clamp(field_of_view, 0.01f, 179.f) * Math::kDeg2Rad * 0.5f);
    float d = screen_point.z;
    // Multiplying by the distance d undoes the division in WorldToScreenPoint, so a point taken to
    // the screen and back returns to its place, apart from rounding.
    Vec3 local(nx * tan_half * Aspect() * d, ny * tan_half * d, -d);
    return t.Position() + t.Rotation() * local;
}

}  // namespace Tarnwick
