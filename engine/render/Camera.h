#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ray.h"

namespace Tarnwick {

// The view of a scene: perspective projection from its object's transform. Holds only the
// maths; drawing happens elsewhere. Screen points are in pixels with the origin at the
// bottom-left corner of the viewport, x to the right and y up; z of a screen point is the
// distance in front of the camera where it matters.
class Camera : public Component {
public:
    static void Describe(Fields<Camera>& f) {
        f.Field("field_of_view", &Camera::field_of_view)
            .Field("near_plane", &Camera::near_plane)
            .Field("far_plane", &Camera::far_plane);
    }

    float field_of_view = 60.f;  // vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 1000.f;

    // The first active and enabled camera of the running engine's scene, or nullptr.
    static Camera* Main();

    // Size of the viewport in pixels: the engine's screen (Screen), read at each use, so a
    // cast right after a resize or a scripted `screen` uses the size the pointer is measured in.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // The ray from the camera through a screen point (x, y in pixels; z ignored). Its origin
    // lies on the near plane and its direction has unit length.
    Ray ScreenPointToRay(const Vec3& screen_point) const;
    Ray ScreenPointToRay(const Vec2& screen_point) const { return ScreenPointToRay(Vec3(screen_point, 0.f)); }
    // World point to screen: x, y in pixels, z the distance in front of the camera (negative
    // behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // Screen point (x, y in pixels, z distance in front of the camera) to world.
    Vec3 ScreenToWorldPoint(const Vec3& screen_point) const;
};

}  // namespace Tarnwick
