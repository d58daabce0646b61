#include "ui/ActionSelector.h"

#include "actions/SAction.h"
#include "engine/core/SceneObject.h"
#include "game/TheCamera.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControlsMouse.h"
#include "ui/UIAnim.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ActionSelector::OnCreate() {
    instance_ = Ref<ActionSelector>(this);
    GetSceneObject().SetActive(false);
    for (auto& b : buttons)
        if (ActionSelectorButton* button = b.Get())
            button->onClick.Add(this, [this](const SAction* a) { OnClickAction(a); });
}

void ActionSelector::Start() {
    if (PlayerControlsMouse* controls = PlayerControlsMouse::Get())
        controls->onRightClick.Add(this, [this](Vec3 pos) { OnMouseClick(pos); });
}

void ActionSelector::Show(PlayerCharacter* who, Selectable* target, const Vec3& pos) {
    if (!who || !target) return;
    if (visible && select.Get() == target && character.Get() == who) return;
    character = Ref<PlayerCharacter>(who);
    select = Ref<Selectable>(target);
    visible = true;
    RefreshPanel();
    UIAnim::Rewind(GetSceneObject());
    UIAnim::SetTakesInput(GetSceneObject(), true);
    interact_pos = pos;
    GetTransform().SetPosition(pos);
    if (TheCamera* cam = TheCamera::Get()) GetTransform().SetRotation(Math::LookRotation(cam->GetFacingFront(), Math::kUp));
    GetSceneObject().SetActive(true);
}

void ActionSelector::Hide() {
    if (!visible) return;
    visible = false;
    character.Reset();
    select.Reset();
    UIAnim::Trigger(GetSceneObject(), "Hide");
    // A closing menu fades over the world: taps go through it.
    UIAnim::SetTakesInput(GetSceneObject(), false);
    StartRoutine(kAfterHideSeconds, [this] { AfterHide(); });
}

void ActionSelector::AfterHide() {
    if (!visible) GetSceneObject().SetActive(false);
}

void ActionSelector::RefreshPanel() {
    for (auto& b : buttons)
        if (ActionSelectorButton* button = b.Get()) button->Hide();
    Selectable* target = select.Get();
    if (!target) return;
    PlayerCharacter* who = character.Get();
    size_t next = 0;
    for (const SAction* action : target->actions) {
        if (next >= buttons.size()) break;
        if (!action || !action->CanDoAction(who, target)) continue;
        if (ActionSelectorButton* button = buttons[next].Get()) button->SetButton(action);
        ++next;
    }
}

int ActionSelector::ShownButtons() const {
    int n = 0;
    for (auto& b : buttons)
        if (ActionSelectorButton* button = b.Get(); button && button->GetSceneObject().ActiveSelf()) ++n;
    return n;
}

void ActionSelector::OnClickAction(const SAction* action) {
    PlayerCharacter* who = character.Get();
    Selectable* target = select.Get();
    if (!visible || !action || !who || !target) return;
    who->FaceTorward(interact_pos);
    if (action->CanDoAction(who, target)) action->DoAction(who, target);
    Hide();
}

void ActionSelector::Update() {
    if (!visible) return;
    PlayerCharacter* who = character.Get();
    Selectable* target = select.Get();
    if (who && target &&
        glm::distance(interact_pos, who->GetTransform().Position()) > 1.2f * target->use_range)
        Hide();
    if (visible)
        if (TheCamera* cam = TheCamera::Get())
            GetTransform().SetRotation(Math::LookRotation(cam->GetFacingFront(), Math::kUp));
    if (visible && !select.Get()) Hide();
}

}  // namespace Tarnwick
