/*
 * Keeps a light listed in its scene's RenderWorld while enabled, and fits a shadow matrix to the
 * camera's view.
 */
#include "engine/render/Light.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"

namespace Tarnwick {

Vec3 Light::Direction() const {
    return GetTransform().Forward();
}

Mat4 Light::ShadowViewProjection(const Camera& camera, float half_size, int map_size) const {
    const Transform& ct = camera.GetTransform();
    Vec3 eye = ct.Position(), fwd = ct.Forward();
    Vec3 focus = eye + fwd * 20.f;
    if (fwd.y < -0.05f) {
        // Distance to the plane y = 0: height 10 and fwd.y -0.5 give 20. Without a usable hit,
        // focus stays 20 ahead.
        float t = -eye.y / fwd.y;
        if (t > 0 && t < 100.f) focus = eye + fwd * t;
    }
    Vec3 dir = Math::Normalized(Direction());
    if (dir == Vec3(0.f)) dir = -Math::kUp;
    // lookAt breaks down when up is parallel to dir.
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Math::kUp;
    const float e = half_size;
    Mat4 view = glm::lookAt(focus - dir * 100.f, focus, up);
    float texel = 2.f * e / static_cast<float>(map_size);
    // Shifts the world origin onto a whole texel, 90 / 2048 or about 0.044 units at half_size 45.
    Vec4 origin = view * Vec4(0, 0, 0, 1);
    Vec2 snap(std::round(origin.x / texel) * texel - origin.x,
              std::round(origin.y / texel) * texel - origin.y);
    view = glm::translate(Mat4(1.f), Vec3(snap, 0.f)) * view;
    return glm::ortho(-e, e, -e, e, 1.f, 200.f) * view;
}

void Light::OnEnable() {
    GetScene().GetSystem<RenderWorld>().Add(this);
}
void Light::OnDisable() {
    GetScene().GetSystem<RenderWorld>().Remove(this);
}

}  // namespace Tarnwick
