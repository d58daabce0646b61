/*
 * Moves the view after a hidden guide object: input turns and zooms an offset, the guide is put at
 * the followed target plus that offset, and the camera eases towards the guide. LateUpdate reads
 * the input, settles the lock, runs either the normal or the shooter update, and adds the shake
 * last. Both updates share rotated_offset, so a turn made in one carries over to the other.
 * OnCreate must have made the guide before either update can move the camera.
 */
#include "game/TheCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControls.h"
#include "player/PlayerControlsMouse.h"
#include "ui/TheUI.h"

namespace Tarnwick {
namespace {

// Turns t's placement about a vertical or any axis through `pivot`.
void RotateAround(Transform& t, const Vec3& pivot, const Vec3& axis, float degrees) {
    // Position and rotation take the same turn: half a turn about the up axis moves an object from
    // pivot + (1,0,0) to pivot - (1,0,0), with the same side still towards the pivot.
    Quat q = Math::AngleAxis(degrees, axis);
    t.SetPositionAndRotation(pivot + q * (t.Position() - pivot), q * t.Rotation());
}

}  // namespace

Camera* TheCamera::GetCamera() {
    if (TheCamera* c = Get()) return c->GetCam();
    return Camera::Main();
}

void TheCamera::OnCreate() {
    _instance = this;
    cam = GetComponent<Camera>();
    rotated_offset = current_offset = follow_offset;
    SceneObject* guide = GetScene().CreateObject("CameraTarget");
    // The guide starts with the camera's own rotation, so the tilt set in the scene is the one
    // later turns build on.
    guide->GetTransform().SetPositionAndRotation(GetTransform().Position(), GetTransform().Rotation());
    target_transform = guide;
}

void TheCamera::Start() {
    if (!follow_target)
        if (PlayerCharacter* pc = PlayerCharacter::Get()) follow_target = &pc->GetSceneObject();
    if (mode == CameraMode::ThirdPersonShooter) SetLockMode(true);
    // Registered in every mode, because ToggleLock itself does nothing unless toggle_freelook is
    // set.
    if (PlayerControlsMouse* mouse = PlayerControlsMouse::Get())
        mouse->onRightClick.Add(this, [this](Vec3) { ToggleLock(); });
}

void TheCamera::LateUpdate() {
    const float dt = Time::DeltaTime();
    PlayerControls* keys = PlayerControls::Get();
    PlayerControlsMouse* mouse = PlayerControlsMouse::Get();

    current_rotate = keys ? keys->GetRotateCam() : 0.f;
    if (mode == CameraMode::TopDown) current_rotate = -current_rotate;

    if (mouse) {
        current_zoom += mouse->GetMouseScroll() * zoom_speed;
        current_zoom += mouse->GetTouchZoom() * zoom_speed_touch;
    }
    // The offset is scaled by 1 - current_zoom: 0.5 halves the distance and -1 doubles it. The
    // clamp needs -zoom_out_max to be no greater than zoom_in_max.
    current_zoom = std::clamp(current_zoom, -zoom_out_max, zoom_in_max);

    // Without toggling, the lock lasts just as long as the right button is held, so it is worked
    // out again each frame.
    if (mode == CameraMode::ThirdPersonShooter && !toggle_freelook)
        SetLockMode(mouse && mouse->IsMouseHoldRight());

    if (!IsLocked()) {
        UpdateNormal(dt);
    } else {
        UpdateShooter(dt);
    }
    if (toggle_freelook && IsLocked())
        if (TheUI* ui = TheUI::Get(); ui && ui->IsBlockingPanelOpened()) ToggleLock();

    if (shake_timer > 0.f) {
        // The time left drives the waves, and the push is added to the eased position. It is not
        // taken back; the next frame's easing draws the camera to the guide again.
        shake_timer -= dt;
        float t = shake_timer;
        shake_vector =
            Vec3(std::cos(t * Math::kPi * 8.f) * 0.02f, std::sin(t * Math::kPi * 7.f) * 0.02f, 0.f);
        GetTransform().Translate(shake_vector * shake_intensity);
    }
}

void TheCamera::UpdateNormal(float dt) {
    Transform& t = GetTransform();
    float angle = rotate_speed * current_rotate * dt;
    rotated_offset = Math::AngleAxis(angle, Math::kUp) * rotated_offset;
    // Zoom is applied to a copy. Scaling rotated_offset itself would shrink it again on every
    // frame.
    current_offset = rotated_offset - rotated_offset * current_zoom;
    SceneObject* guide = target_transform.Get();
    SceneObject* target = follow_target.Get();
    if (!guide) return;
    Transform& g = guide->GetTransform();
    // Without a target the offsets and the view's turn still follow the input; the camera
    // simply has no point to move to.
    Vec3 pivot = target ? target->GetTransform().Position() : g.Position();
    // With a target, just the guide's rotation lasts from this, as its position is set anew below.
    // Without one it turns on the spot.
    RotateAround(g, pivot, Math::kUp, angle);
    t.SetRotation(Math::Slerp(t.Rotation(), g.Rotation(), move_speed * dt));
    if (!target) return;
    g.SetPosition(pivot + current_offset);
    // The smoothing time is the inverse of move_speed, so 2 gives half a second; the lower bound
    // keeps a speed of 0 from dividing by zero.
    t.SetPosition(
        Math::SmoothDamp(t.Position(), g.Position(), current_vel, 1.f / std::max(move_speed, 1e-4f), dt));
}

void TheCamera::UpdateShooter(float dt) {
    Transform& t = GetTransform();
    PlayerControlsMouse* mouse = PlayerControlsMouse::Get();
    Vec2 delta = mouse ? mouse->GetMouseDelta() : Vec2(0.f);
    float dx = delta.x, dy = delta.y;
    SceneObject* guide = target_transform.Get();
    SceneObject* target = follow_target.Get();
    if (!guide) return;
    Transform& g = guide->GetTransform();

    Quat remembered_rot = g.Rotation();
    Vec3 remembered_offset = rotated_offset;

    // Pitch comes first, about the guide's right axis before the guide itself turns. The offset
    // pitches at half the rate of the view.
    rotated_offset = Math::AngleAxis(freelook_speed_y * dy * -0.5f * dt, g.Right()) * rotated_offset;
    rotated_offset = Math::AngleAxis(dx * freelook_speed_x * dt, Math::kUp) * rotated_offset;
    current_offset = rotated_offset - rotated_offset * current_zoom;

    Vec3 pivot = target ? target->GetTransform().Position() : g.Position();
    RotateAround(g, pivot, g.Right(), freelook_speed_y * -dy * dt);
    RotateAround(g, pivot, Math::kUp, dx * freelook_speed_x * dt);

    // Pitched past the limit: undo this frame's turn (the offset of this frame stays).
    if (g.Up().y < 0.2f) {
        // An up vector with y below 0.2 leans more than about 78 degrees from vertical. The
        // guide's position needs no undo: it is set below, or was its own pivot.
        g.SetRotation(remembered_rot);
        rotated_offset = remembered_offset;
    }
    if (!target) {
        t.SetRotation(Math::Slerp(t.Rotation(), g.Rotation(), move_speed * dt));
        return;
    }
    g.SetPosition(pivot + current_offset);
    t.SetPosition(Math::Lerp(t.Position(), g.Position(), move_speed * dt));
    t.SetRotation(Math::Slerp(t.Rotation(), g.Rotation(), move_speed * dt));
}

// Guide and camera jump together and the smoothing velocity is cleared, so no easing or leftover
// drift follows the jump. The rotation stays as it was.
void TheCamera::MoveToTarget(const Vec3& target) {
    GetTransform().SetPosition(target + current_offset);
    if (SceneObject* guide = target_transform.Get())
        guide->GetTransform().SetPosition(target + current_offset);
    current_vel = Vec3(0.f);
}

// A new shake replaces one still running; a duration of 0 ends it.
void TheCamera::Shake(float intensity, float duration) {
    shake_timer = duration;
    shake_intensity = intensity;
}

// Derived from the camera's eased position, so it trails the real target while the camera is
// catching up.
Vec3 TheCamera::GetTargetPos() const {
    return GetTransform().Position() - current_offset;
}

Vec3 TheCamera::GetFacingFront() const {
    const Transform& t = GetTransform();
    // The zero tests here rely on Normalized giving a zero vector for one without length.
    Vec3 f = Math::Normalized(Math::Flat(t.Forward()));
    // Looking straight down the forward has no horizontal part; the view's up points ahead.
    if (f == Vec3(0.f)) f = Math::Normalized(Math::Flat(t.Up()));
    return f == Vec3(0.f) ? Math::kForward : f;
}

Vec3 TheCamera::GetFacingRight() const {
    const Transform& t = GetTransform();
    Vec3 r = Math::Normalized(Math::Flat(t.Right()));
    if (r == Vec3(0.f)) r = Math::Normalized(glm::cross(GetFacingFront(), Math::kUp));
    return r;
}

Vec3 TheCamera::GetTargetPosOffsetFace(float dist) const {
    return GetTargetPos() + GetFacingFront() * dist;
}

// Turn about the vertical alone; the camera's tilt is left out.
Quat TheCamera::GetRotation() const {
    return Math::LookRotation(GetFacingFront(), Math::kUp);
}

Quat TheCamera::GetFacingRotation() const {
    return Math::LookRotation(GetFacingFront(), Math::kUp);
}

void TheCamera::SetLockMode(bool locked) {
    if (mode != CameraMode::ThirdPersonShooter) return;
    // The window layer reads IsLocked() to capture and hide the pointer.
    locked_ = locked;
}

void TheCamera::ToggleLock() {
    if (toggle_freelook) SetLockMode(!IsLocked());
}

}  // namespace Tarnwick
