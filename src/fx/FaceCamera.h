#pragma once
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class Camera;
class Transform;

// The rotation every item effect takes each frame: looking along the game camera's forward
// direction with world up, so that its pictures and labels face the player.
struct FaceCamera {
    // The game camera (TheCamera's, else the scene's first), or nullptr.
    static Camera* Current();
    // Turns t to face the camera; false (t untouched) without a camera.
    static bool Apply(Transform& t);
};

}  // namespace Tarnwick
