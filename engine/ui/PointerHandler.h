#pragma once
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"

namespace Tarnwick {

class SceneObject;

// One pointer event of the interface. Positions are screen pixels from the bottom-left corner.
struct PointerEvent {
    int pointer_id = 0;  // -1 for the mouse, the finger id for touches
    int button = 0;      // 0 left, 1 right, 2 middle; a touch is 0
    Vec2 position{0.f};
    Vec2 press_position{0.f};
    bool is_touch = false;
    Ref<SceneObject> target;  // the object the event was sent to
};

// Mixed into components that react to the pointer. The event system sends down, up and click
// to the nearest object (from the hit element up) that has a handler, enter and exit to every
// object along the hovered chain. Defaults: nothing.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) {}
    virtual void OnPointerUp(const PointerEvent& e) {}
    virtual void OnPointerClick(const PointerEvent& e) {}
    virtual void OnPointerEnter(const PointerEvent& e) {}
    virtual void OnPointerExit(const PointerEvent& e) {}
};

}  // namespace Tarnwick
