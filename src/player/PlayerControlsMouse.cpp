/*
 * Turns the pointer state of each update into a hit list, a floor point and callbacks. Update sets
 * the order: with a mouse the ray casts come first, since the click handlers read raycast_list and
 * floor_pos; then presses, then the held-button flags, which the hold timing depends on. On touch
 * devices the casts are left to the click and hold handlers, and the stick and pinch steps run
 * last. The handlers do nothing while the pointer is over the interface.
 */
#include "player/PlayerControlsMouse.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIEventSystem.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "ui/CraftBar.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "world/Selectable.h"

namespace Tarnwick {

Vec3 PlayerControlsMouse::Pointer() {
    return Vec3(Input::MousePosition(), 0.f);
}

void PlayerControlsMouse::OnCreate() {
    _instance = this;
    last_pos = Pointer();
}

Vec2 PlayerControlsMouse::GetScreenPos() const {
    Vec2 p = Input::MousePosition();
    // Fractions of the screen: x = 480 on a screen 1920 wide gives 0.25.
    return {p.x / static_cast<float>(Input::ScreenWidth()), p.y / static_cast<float>(Input::ScreenHeight())};
}

bool PlayerControlsMouse::IsInRaycast(const SceneObject* object) const {
    if (!object) return false;
    for (auto& r : raycast_list)
        if (r.Get() == object) return true;
    return false;
}

bool PlayerControlsMouse::IsMouseOverUI() const {
    return UIEventSystem::Of(GetScene()).IsPointerOverUI(Input::MousePosition());
}
int PlayerControlsMouse::GetInventorySelectedSlotIndex() const {
    InventoryBar* bar = InventoryBar::Get();
    return bar ? bar->GetSelectedSlotIndex() : -1;
}
int PlayerControlsMouse::GetEquippedSelectedSlotIndex() const {
    EquipBar* bar = EquipBar::Get();
    return bar ? bar->GetSelectedSlotIndex() : -1;
}

void PlayerControlsMouse::Update() {
    const bool mobile = TheGame::IsMobile();
    const float dt = Time::DeltaTime();
    const Vec3 pointer = Pointer();

    // With a mouse, what is under the pointer is known on every frame; on touch screens only
    // when a tap asks for it.
    if (!mobile) {
        RaycastSelectables();
        RaycastFloorPos();
    }
    UpdatePresses(pointer);
    mouse_scroll = Input::MouseScrollDelta().y;
    mouse_delta = Vec2(Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y"));
    UpdateMouseUse(pointer, dt);
    UpdateHold(pointer, dt);
    if (!mobile) return;
    UpdateJoystick(pointer);
    UpdatePinchZoom();
}

void PlayerControlsMouse::UpdatePresses(const Vec3& pointer) {
    if (Input::GetMouseButtonDown(0)) {
        hold_start = pointer;
        // Set even for a press over the interface; UpdateHold drops both flags in the same update,
        // because mouse_hold_left is false there.
        is_holding = can_long_click = true;
        hold_timer = 0.f;
        OnMouseClick();
    }
    if (Input::GetMouseButtonDown(1)) OnRightMouseClick();
}

void PlayerControlsMouse::UpdateMouseUse(const Vec3& pointer, float dt) {
    // The mouse counts as in use while it moves or a button is held, and a second after.
    if (glm::distance(pointer, last_pos) > 0.01f) {
        using_mouse = true;
        using_timer = 1.f;
        // Updated only here, so drift slower than the limit adds up until it counts as movement.
        last_pos = pointer;
    }
    const bool over_ui = IsMouseOverUI();
    mouse_hold_left = Input::GetMouseButton(0) && !over_ui;
    mouse_hold_right = Input::GetMouseButton(1) && !over_ui;
    if (mouse_hold_left || mouse_hold_right) using_timer = 1.f;
    using_timer -= dt;
    using_mouse = using_timer > 0.f;
}

// Needs mouse_hold_left from UpdateMouseUse of the same update. Held still, a press gives its long
// click just after 0.5 s and, with the timer restarted, hold events from about 0.7 s on. A press
// that has moved 5 pixels by 0.3 s raises them at once, as 0.3 is already above 0.2. The timer is
// not reset after a hold event, so they repeat on every update until release or until the pointer
// enters the interface.
void PlayerControlsMouse::UpdateHold(const Vec3& pointer, float dt) {
    // A press held still becomes one long click; a held press that moved, or one held on after
    // its long click, raises hold events.
    is_holding = is_holding && mouse_hold_left;
    // Once false, this stays false until the next press, so moving back to hold_start does not
    // bring the long click back.
    can_long_click =
        can_long_click && mouse_hold_left && glm::distance(pointer, hold_start) < kLongClickSlopPixels;
    if (!is_holding) return;
    hold_timer += dt;
    if (can_long_click) {
        if (hold_timer > kLongClickSeconds) {
            can_long_click = false;
            hold_timer = 0.f;
            OnLongMouseClick();
        }
    } else if (hold_timer > kHoldSeconds) {
        OnMouseHold();
    }
}

void PlayerControlsMouse::UpdateJoystick(const Vec3& pointer) {
    // The on-screen stick is centred where the finger went down.
    const float screen_h = static_cast<float>(Input::ScreenHeight());
    if (Input::GetMouseButtonDown(0)) {
        joystick_pos = pointer;
        joystick_dir = Vec3(0.f);
        joystick_active = false;
    }
    if (!Input::GetMouseButton(0)) {
        joystick_active = false;
        joystick_dir = Vec3(0.f);
        return;
    }
    Vec3 offset = pointer - joystick_pos;
    offset.z = 0.f;
    offset /= screen_h;
    const float length = glm::length(offset);
    // With the defaults and a screen 1000 pixels high, an offset of 10 pixels reads zero, 40 gives
    // half deflection and 80 or more gives 1. The active flag stays set when the finger slides
    // back to the centre.
    if (length > mobile_joystick_threshold) joystick_active = true;
    Vec3 dir = offset / std::max(mobile_joystick_sensitivity, 1e-6f);
    joystick_dir = Math::Normalized(dir) * std::min(glm::length(dir), 1.f);
    if (length < mobile_joystick_threshold) joystick_dir = Vec3(0.f);
}

void PlayerControlsMouse::UpdatePinchZoom() {
    const float screen_h = static_cast<float>(Input::ScreenHeight());
    zoom_value = 0.f;
    if (Input::TouchCount() == 2) {
        float d = glm::distance(Input::GetTouch(0).position, Input::GetTouch(1).position);
        // The first update with two fingers only stores their distance, having none to compare
        // with; after that, going from 300 to 350 pixels apart on a screen 1000 high gives 0.05.
        if (is_zoom_mode) zoom_value = (d - prev_distance) / screen_h;
        prev_distance = d;
        is_zoom_mode = true;
        joystick_active = false;
    } else {
        is_zoom_mode = false;
    }
}

void PlayerControlsMouse::RaycastSelectables() {
    raycast_list.clear();
    Camera* cam = Camera::Main();
    if (!cam) return;
    Ray ray = cam->ScreenPointToRay(Pointer());
    // Every hit on the layer, triggers included: dropped items have only a trigger collider.
    QueryFilter filter;
    filter.layer_mask = selectable_layer;
    filter.triggers = QueryTriggers::Include;
    for (const RaycastHit& hit :
         GetScene().GetSystem<PhysicsWorld>().RaycastAll(ray.origin, ray.direction, kRaycastRange, filter)) {
        Collider* c = hit.collider.Get();
        if (!c) continue;
        if (Selectable* s = c->GetSceneObject().GetComponentInParent<Selectable>()) {
            // An object with several colliders under the ray is listed once.
            if (!IsInRaycast(&s->GetSceneObject())) raycast_list.emplace_back(&s->GetSceneObject());
        }
    }
}

void PlayerControlsMouse::RaycastFloorPos() {
    Camera* cam = TheCamera::GetCamera();
    if (!cam) return;
    Ray ray = cam->ScreenPointToRay(Pointer());
    RaycastHit hit;
    QueryFilter filter;
    filter.layer_mask = floor_layer;
    if (GetScene().GetSystem<PhysicsWorld>().Raycast(ray, kFloorRange, hit, filter)) {
        floor_pos = hit.point;
        return;
    }
    // No floor collider: the ground plane y = 0, when the ray goes down to it.
    if (std::fabs(ray.direction.y) > 1e-6f) {
        // Solves origin.y + t * direction.y = 0: from height 10 with direction.y = -0.5, t is 20.
        // A negative t puts the plane behind the ray, and floor_pos then keeps its earlier value.
        float t = -ray.origin.y / ray.direction.y;
        if (t > 0.f) floor_pos = ray.GetPoint(t);
    }
}

void PlayerControlsMouse::MobileCheckRaycast() {
    if (!TheGame::IsMobile()) return;
    RaycastSelectables();
    RaycastFloorPos();
}

Selectable* PlayerControlsMouse::GetNearestRaycastList(const Vec3& pos) const {
    Selectable* nearest = nullptr;
    // Distances are measured from pos, not from the camera, and the strict comparison keeps the
    // first of two equally near objects.
    float best = kRaycastRange;
    for (auto& ref : raycast_list) {
        SceneObject* o = ref.Get();
        if (!o) continue;
        Selectable* s = o->GetComponent<Selectable>();
        if (!s || !s->IsActive() || !s->IsActiveAndEnabled()) continue;
        float d = glm::distance(s->GetPosition(), pos);
        if (d < best) {
            best = d;
            nearest = s;
        }
    }
    return nearest;
}

// Raises onClick with the object's position or the floor point, then onClickObject or
// onClickFloor. The casts must come before floor_pos is read, or a tap would use the point of an
// earlier one.
void PlayerControlsMouse::OnMouseClick() {
    if (IsMouseOverUI()) return;
    MobileCheckRaycast();
    if (CraftBar* bar = CraftBar::Get()) bar->CancelSubSelection();
    Selectable* s = GetNearestRaycastList(floor_pos);
    if (s) {
        // Handles, since a handler may destroy the object before the next one runs.
        Ref<Selectable> target(s);
        Vec3 pos = s->GetPosition();
        onClick(pos);
        if (target) onClickObject(target.Get(), floor_pos);
    } else {
        onClick(floor_pos);
        onClickFloor(floor_pos);
    }
}

void PlayerControlsMouse::OnRightMouseClick() {
    if (IsMouseOverUI()) return;
    MobileCheckRaycast();
    onRightClick(floor_pos);
}

void PlayerControlsMouse::OnLongMouseClick() {
    if (IsMouseOverUI()) return;
    MobileCheckRaycast();
    onLongClick(floor_pos);
}

void PlayerControlsMouse::OnMouseHold() {
    if (IsMouseOverUI()) return;
    MobileCheckRaycast();
    onHold(floor_pos);
}

}  // namespace Tarnwick
