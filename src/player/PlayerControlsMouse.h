#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class Selectable;
class SceneObject;

// Mouse and touch: what is under the pointer (objects and the floor point), click, right click,
// long click and hold callbacks, scroll and drag for the camera, pinch zoom and, on phones and
// tablets, the on-screen stick that appears where the finger goes down.
class PlayerControlsMouse : public Component {
public:
    static void Describe(Fields<PlayerControlsMouse>& f) {
        f.Field("selectable_layer", &PlayerControlsMouse::selectable_layer)
            .Field("floor_layer", &PlayerControlsMouse::floor_layer)
            .Field("mobile_joystick_sensitivity", &PlayerControlsMouse::mobile_joystick_sensitivity)
            .Field("mobile_joystick_threshold", &PlayerControlsMouse::mobile_joystick_threshold);
    }

    static constexpr float kRaycastRange = 99.f;
    static constexpr float kFloorRange = 100.f;
    static constexpr float kLongClickSeconds = 0.5f;
    static constexpr float kHoldSeconds = 0.2f;
    static constexpr float kLongClickSlopPixels = 5.f;

    uint32_t selectable_layer = 0xffffffffu;
    uint32_t floor_layer = 1u << 9;
    float mobile_joystick_sensitivity = 0.08f;  // screen heights for a full deflection
    float mobile_joystick_threshold = 0.02f;    // screen heights below which the stick reads zero

    Hook<Vec3> onClick, onRightClick, onLongClick, onHold, onClickFloor;
    Hook<Selectable*, Vec3> onClickObject;

    bool using_mouse = false;
    float mouse_scroll = 0.f;
    Vec2 mouse_delta{0.f};
    bool mouse_hold_left = false;
    bool mouse_hold_right = false;
    float using_timer = 0.f;

    float hold_timer = 0.f;
    bool is_holding = false;
    bool can_long_click = false;
    Vec3 hold_start{0.f};
    Vec3 last_pos{0.f};

    Vec3 floor_pos{0.f};

    bool joystick_active = false;
    Vec3 joystick_pos{0.f};
    Vec3 joystick_dir{0.f};

    float zoom_value = 0.f;
    bool is_zoom_mode = false;
    float prev_distance = 0.f;

    // Objects whose Selectable was under the pointer at the last ray cast; weak handles, so an
    // object destroyed since is simply skipped.
    std::vector<Ref<SceneObject>> raycast_list;

    static PlayerControlsMouse* Get() { return _instance.Get(); }

    Vec3 GetPointingPos() const { return floor_pos; }
    Vec2 GetScreenPos() const;
    bool IsInRaycast(const SceneObject* object) const;
    bool IsUsingMouse() const { return using_mouse; }
    bool IsMouseHold() const { return mouse_hold_left; }
    bool IsMouseHoldRight() const { return mouse_hold_right; }
    float GetMouseScroll() const { return mouse_scroll; }
    Vec2 GetMouseDelta() const { return mouse_delta; }
    float GetTouchZoom() const { return zoom_value; }
    bool IsJoystickActive() const { return joystick_active; }
    Vec2 GetJoystickPos() const { return {joystick_pos.x, joystick_pos.y}; }
    Vec2 GetJoystickDir() const { return {joystick_dir.x, joystick_dir.y}; }
    // Whether the pointer is over an element of the game's interface that takes pointer events.
    bool IsMouseOverUI() const;
    // The selected slot of the inventory and equipment bars, or -1 without those bars.
    int GetInventorySelectedSlotIndex() const;
    int GetEquippedSelectedSlotIndex() const;

    void RaycastSelectables();
    void RaycastFloorPos();
    void MobileCheckRaycast();
    // The listed object nearest to pos (below 99 units) whose Selectable is active and enabled.
    Selectable* GetNearestRaycastList(const Vec3& pos) const;
    void OnMouseClick();
    void OnRightMouseClick();
    void OnLongMouseClick();
    void OnMouseHold();

protected:
    void OnCreate() override;
    void Update() override;

private:
    // The steps of Update, in its order.
    void UpdatePresses(const Vec3& pointer);
    void UpdateMouseUse(const Vec3& pointer, float dt);
    void UpdateHold(const Vec3& pointer, float dt);
    void UpdateJoystick(const Vec3& pointer);
    void UpdatePinchZoom();

    static Vec3 Pointer();
    static inline Ref<PlayerControlsMouse> _instance;
};

}  // namespace Tarnwick
