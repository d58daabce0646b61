#pragma once
#include <string_view>

namespace Tarnwick {

class SceneObject;

// The interface's calls into the animator of an object (slot "Gain", bars' "Visible", menus'
// "Hide"). An animator without the parameter ignores them.
namespace UIAnim {
void Trigger(SceneObject& object, std::string_view name);
// "Visible" also switches the object's pointer input with it, so that a bar sliding out (or slid
// out) takes no clicks; showing activates the object first, so that its animator runs. Without
// an animator the flag shows and hides the object at once.
void SetBool(SceneObject& object, std::string_view name, bool value);
// Back to the animator's first state with its "Visible" flag kept, so that an opening animation
// plays from its start.
void Rewind(SceneObject& object);
// Whether the pointer reaches the object's subtree (its canvas group, added when missing).
void SetTakesInput(SceneObject& object, bool on);
// The end of a slide-out: deactivates the object unless it was shown again meanwhile.
void AfterSlideOut(SceneObject& object, bool visible);
}  // namespace UIAnim

}  // namespace Tarnwick
