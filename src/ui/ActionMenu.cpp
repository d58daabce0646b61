/*
 * Runs the opening and closing shared by the action menus and assigns actions to their buttons.
 * Button clicks arrive at OnClickAction, and right clicks in the world arrive at Hide. Hide clears
 * the visible flag at once but leaves the object active until AfterHide, so the flag tells whether
 * the menu is open.
 */
#include "ui/ActionMenu.h"

#include "actions/SAction.h"
#include "engine/core/SceneObject.h"
#include "player/PlayerControlsMouse.h"
#include "ui/UIAnim.h"

namespace Tarnwick {

void ActionMenu::OnCreate() {
    GetSceneObject().SetActive(false);
    for (auto& b : buttons)
        if (ActionSelectorButton* button = b.Get())
            button->onClick.Add(this, [this](const SAction* a) { OnClickAction(a); });
}

void ActionMenu::Start() {
    if (PlayerControlsMouse* controls = PlayerControlsMouse::Get())
        controls->onRightClick.Add(this, [this](Vec3 pos) { OnMouseClick(pos); });
}

void ActionMenu::PlayOpening() {
    UIAnim::Rewind(GetSceneObject());
    UIAnim::SetTakesInput(GetSceneObject(), true);
}

void ActionMenu::Hide() {
    if (!visible) return;
    visible = false;
    character.Reset();
    ForgetTarget();
    UIAnim::Trigger(GetSceneObject(), "Hide");
    // A closing menu fades over the world: taps go through it.
    UIAnim::SetTakesInput(GetSceneObject(), false);
    StartRoutine(kAfterHideSeconds, [this] { AfterHide(); });
}

void ActionMenu::AfterHide() {
    // Hidden at 0 s and reopened at 0.4 s, the menu is visible when this runs at 1 s, so it stays
    // on.
    if (!visible) GetSceneObject().SetActive(false);
}

void ActionMenu::FillButtons(const std::vector<const SAction*>& actions,
                             const std::function<bool(const SAction*)>& can_do) {
    for (auto& b : buttons)
        if (ActionSelectorButton* button = b.Get()) button->Hide();
    size_t next = 0;
    for (const SAction* action : actions) {
        if (next >= buttons.size()) break;
        // A refused action uses up no button: if the second of three is refused, the third goes to
        // buttons[1]. An empty button reference does use up its slot, and the action meant for it
        // is not shown.
        if (!action || !can_do(action)) continue;
        if (ActionSelectorButton* button = buttons[next].Get()) button->SetButton(action);
        ++next;
    }
}

int ActionMenu::ShownButtons() const {
    int n = 0;
    for (auto& b : buttons)
        if (ActionSelectorButton* button = b.Get(); button && button->GetSceneObject().ActiveSelf()) ++n;
    return n;
}

}  // namespace Tarnwick
