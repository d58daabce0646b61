/*
 * Declares the game camera, its modes and the settings and running state its updates work on. The
 * fields named in Describe are settings; the offsets, zoom, velocity and shake values change while
 * the scene runs. Other code reaches the camera through Get, which gives null when there is no
 * instance.
 */
#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"

namespace Tarnwick {

class Camera;

enum class CameraMode { TopDown = 0, ThirdPerson = 10, ThirdPersonShooter = 20 };
// The numbers must stay equal to the enum's own values above.
TW_ENUM_NAMES(CameraMode, {"TopDown", 0}, {"ThirdPerson", 10}, {"ThirdPersonShooter", 20})

// The game camera: eases towards the guide object "CameraTarget", which sits at the followed
// target plus an offset the player turns and zooms; shakes on demand and tells the
// horizontal facing of the view.
class TheCamera : public Component {
public:
    static void Describe(Fields<TheCamera>& f) {
        f.Field("mode", &TheCamera::mode)
            .Field("move_speed", &TheCamera::move_speed)
            .Field("rotate_speed", &TheCamera::rotate_speed)
            .Field("zoom_speed", &TheCamera::zoom_speed)
            .Field("zoom_speed_touch", &TheCamera::zoom_speed_touch)
            .Field("zoom_in_max", &TheCamera::zoom_in_max)
            .Field("zoom_out_max", &TheCamera::zoom_out_max)
            .Field("freelook_speed_x", &TheCamera::freelook_speed_x)
            .Field("freelook_speed_y", &TheCamera::freelook_speed_y)
            .Field("toggle_freelook", &TheCamera::toggle_freelook)
            .Field("follow_target", &TheCamera::follow_target)
            .Field("follow_offset", &TheCamera::follow_offset);
    }

    CameraMode mode = CameraMode::TopDown;
    // Easing rate per second: at 2, a frame of 0.02 seconds closes 0.04 of the remaining turn.
    float move_speed = 2.f;
    float rotate_speed = 90.f;
    float zoom_speed = 0.5f;
    float zoom_speed_touch = 1.f;
    // Keep below 1: a zoom of 1 shrinks the offset to nothing, and more puts the camera on the
    // other side of the target.
    float zoom_in_max = 0.5f;
    float zoom_out_max = 1.f;
    // At 0 the mouse does not turn a locked view about this axis.
    float freelook_speed_x = 0.f;
    float freelook_speed_y = 0.f;
    // True: a right click switches the lock. False: the lock follows the held right button.
    bool toggle_freelook = false;
    Ref<SceneObject> follow_target;
    Vec3 follow_offset{0.f};

    // Carried from frame to frame by SmoothDamp; clear it when the camera jumps.
    Vec3 current_vel{0.f};
    // The offset after the player's turns but before zoom; current_offset is the same with zoom
    // applied.
    Vec3 rotated_offset{0.f};
    Vec3 current_offset{0.f};
    float current_rotate = 0.f;
    float current_zoom = 0.f;
    Ref<SceneObject> target_transform;  // the guide object "CameraTarget"
    Ref<Camera> cam;
    Vec3 shake_vector{0.f};
    float shake_timer = 0.f;
    float shake_intensity = 1.f;

    static TheCamera* Get() { return _instance.Get(); }
    // The instance's camera component, or the engine's main camera without an instance.
    static Camera* GetCamera();
    Camera* GetCam() const { return cam.Get(); }

    void MoveToTarget(const Vec3& target);
    void Shake(float intensity, float duration);
    Vec3 GetTargetPos() const;
    Vec3 GetFacingFront() const;
    Vec3 GetFacingRight() const;
    Vec3 GetTargetPosOffsetFace(float dist) const;
    Quat GetRotation() const;
    Quat GetFacingRotation() const;
    bool IsLocked() const { return locked_; }
    void SetLockMode(bool locked);
    void ToggleLock();

protected:
    void OnCreate() override;
    void Start() override;
    void LateUpdate() override;

private:
    void UpdateNormal(float dt);
    void UpdateShooter(float dt);

    // Changed through SetLockMode, which ignores calls outside ThirdPersonShooter mode.
    bool locked_ = false;
    static inline Ref<TheCamera> _instance;
};

}  // namespace Tarnwick
