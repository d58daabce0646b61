#pragma once
#include <string_view>

namespace Tarnwick {

class SceneObject;

// The interface's calls into the animator of an object (slot "Gain", bars' "Visible", menus'
// "Hide"). An object without an animator, or an animator without the parameter, ignores them.
namespace UIAnim {
void Trigger(SceneObject& object, std::string_view name);
void SetBool(SceneObject& object, std::string_view name, bool value);
// Back to the animator's first state, so that an opening animation plays from its start.
void Rewind(SceneObject& object);
}  // namespace UIAnim

}  // namespace Tarnwick
