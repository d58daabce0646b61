/*
 * Keeps the hovered and pressed flags from pointer events and turns them, with the interactable
 * state, into a tint on the target graphic. Each handler changes its flag before refreshing, so
 * the colour shows the new state at once. Pointer clicks and clicks made from code share one
 * guarded path.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace Tarnwick {

void Button::OnCreate() {
    if (!target_graphic) target_graphic = Ref<Graphic>(GetComponent<Graphic>());
    RefreshTint();
}

bool Button::IsInteractable() const {
    return interactable && CanvasGroup::InteractableAt(GetSceneObject());
}

void Button::Click() {
    if (!IsInteractable()) return;
    onClick();
    Ref<Button> self(this);
    for (size_t i = 0; i < on_click.size() && self; ++i) on_click[i].Invoke(GetSceneObject());
}

void Button::OnPointerDown(const PointerEvent& e) {
    if (e.button == 0) pressed_ = true;
    RefreshTint();
}

void Button::OnPointerUp(const PointerEvent& e) {
    if (e.button == 0) pressed_ = false;
    RefreshTint();
}

void Button::OnPointerClick(const PointerEvent& e) {
    if (e.button == 0) Click();
}

void Button::OnPointerEnter(const PointerEvent&) {
    hovered_ = true;
    RefreshTint();
}

void Button::OnPointerExit(const PointerEvent&) {
    hovered_ = false;
    RefreshTint();
}

void Button::OnDisable() {
    hovered_ = pressed_ = false;
    RefreshTint();
}

void Button::LateUpdate() {
    RefreshTint();  // follows interactable changes made by code or canvas groups
}

// The tests are in order of priority: a button both hovered and pressed gets the pressed colour,
// and one that is not interactable gets the disabled colour whatever its flags are.
void Button::RefreshTint() {
    Graphic* g = target_graphic.Get();
    if (!g) return;
    if (!IsInteractable()) {
        g->SetTint(disabled_color);
    } else if (pressed_) {
        g->SetTint(pressed_color);
    } else if (hovered_) {
        g->SetTint(highlighted_color);
    } else {
        g->SetTint(normal_color);
    }
}

}  // namespace Tarnwick
