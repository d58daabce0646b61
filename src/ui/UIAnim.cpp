#include "ui/UIAnim.h"

#include "engine/core/SceneObject.h"

namespace Tarnwick::UIAnim {

void Trigger(SceneObject& object, std::string_view name) {}

void SetBool(SceneObject& object, std::string_view name, bool value) {
    // Without an animator to slide it, a bar simply appears and disappears with its flag.
    if (name == "Visible") object.SetActive(value);
}

void Rewind(SceneObject& object) {}

}  // namespace Tarnwick::UIAnim
