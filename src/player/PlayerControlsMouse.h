#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

// Mouse and touch input. Only the values that movement and the camera read live here until
// the controls are built around them; nothing sets them yet, so they read as zero input.
class PlayerControlsMouse : public Component {
public:
    static void Describe(Fields<PlayerControlsMouse>&) {}

    float mouse_scroll = 0.f;
    Vec2 mouse_delta{0.f};
    bool mouse_hold_left = false;
    bool mouse_hold_right = false;
    float zoom_value = 0.f;  // pinch change this frame, in screen heights
    bool joystick_active = false;
    Vec3 joystick_dir{0.f};  // stick deflection, x and y used, length at most 1

    Hook<Vec3> onRightClick;  // with the floor point under the pointer

    // The scene's pointer controls, or nullptr.
    static PlayerControlsMouse* Get() { return instance_.Get(); }
    float GetMouseScroll() const { return mouse_scroll; }
    Vec2 GetMouseDelta() const { return mouse_delta; }
    bool IsMouseHold() const { return mouse_hold_left; }
    bool IsMouseHoldRight() const { return mouse_hold_right; }
    float GetTouchZoom() const { return zoom_value; }
    bool IsJoystickActive() const { return joystick_active; }
    Vec2 GetJoystickDir() const { return {joystick_dir.x, joystick_dir.y}; }
    // Whether the pointer's ray-cast set of this frame holds the object (none until the
    // pointer controls fill it).
    bool IsInRaycast(const SceneObject* object) const { return false; }

protected:
    void OnCreate() override { instance_ = this; }

private:
    static inline Ref<PlayerControlsMouse> instance_;
};

}  // namespace Tarnwick
