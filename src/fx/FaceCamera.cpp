/*
 * Turns a transform to the game camera's own forward direction rather than toward its position, so
 * the objects turned stay parallel.
 */
#include "fx/FaceCamera.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/TheCamera.h"

namespace Tarnwick {

Camera* FaceCamera::Current() {
    return TheCamera::GetCamera();
}

bool FaceCamera::Apply(Transform& t) {
    Camera* cam = Current();
    if (!cam) return false;
    t.SetRotation(Math::LookRotation(cam->GetTransform().Forward(), Math::kUp));
    return true;
}

}  // namespace Tarnwick
