/*
 * Fills one menu button with an action and hands that action to the onClick hook when the engine
 * button is clicked.
 */
#include "ui/ActionSelectorButton.h"

#include "actions/SAction.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace Tarnwick {

void ActionSelectorButton::OnCreate() {
    if (Button* b = GetComponent<Button>()) b->onClick.Add(this, [this] { OnClick(); });
}

void ActionSelectorButton::SetButton(const SAction* a) {
    action = a;
    if (Text* t = title.Get()) t->SetText(a ? a->title : std::string());
    // Switches back on a button that an earlier Hide switched off.
    GetSceneObject().SetActive(true);
}

void ActionSelectorButton::Hide() {
    GetSceneObject().SetActive(false);
}

void ActionSelectorButton::OnClick() {
    if (onClick) onClick(action);
}

}  // namespace Tarnwick
