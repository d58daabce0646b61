/*
 * Opens the action menu at a point in the world for one character and one target, keeps it turned
 * by the camera's facing, and closes it when the character moves too far off or the target is
 * gone. Show stores the pair before RefreshPanel, which reads it to choose the buttons.
 */
#include "ui/ActionSelector.h"

#include "actions/SAction.h"
#include "engine/core/SceneObject.h"
#include "game/TheCamera.h"
#include "player/PlayerCharacter.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ActionSelector::OnCreate() {
    instance_ = Ref<ActionSelector>(this);
    ActionMenu::OnCreate();
}

void ActionSelector::Show(PlayerCharacter* who, Selectable* target, const Vec3& pos) {
    if (!who || !target) return;
    // Repeated calls for the same pair neither replay the opening nor move the menu to the new
    // position.
    if (visible && select.Get() == target && character.Get() == who) return;
    character = Ref<PlayerCharacter>(who);
    select = Ref<Selectable>(target);
    visible = true;
    RefreshPanel();
    PlayOpening();
    interact_pos = pos;
    GetTransform().SetPosition(pos);
    if (TheCamera* cam = TheCamera::Get()) GetTransform().SetRotation(Math::LookRotation(cam->GetFacingFront(), Math::kUp));
    GetSceneObject().SetActive(true);
}

void ActionSelector::RefreshPanel() {
    Selectable* target = select.Get();
    PlayerCharacter* who = character.Get();
    FillButtons(target ? target->actions : std::vector<const SAction*>{},
                [who, target](const SAction* a) { return a->CanDoAction(who, target); });
}

void ActionSelector::OnClickAction(const SAction* action) {
    PlayerCharacter* who = character.Get();
    Selectable* target = select.Get();
    if (!visible || !action || !who || !target) return;
    who->FaceTorward(interact_pos);
    // The buttons were filled when the menu opened and conditions may have changed since, so the
    // action is tested again. The menu closes even when it is refused.
    if (action->CanDoAction(who, target)) action->DoAction(who, target);
    Hide();
}

void ActionSelector::Update() {
    if (!visible) return;
    PlayerCharacter* who = character.Get();
    Selectable* target = select.Get();
    // Distance is measured from the point given to Show, not from the target: with a use_range of
    // 2 the menu closes beyond 2.4.
    if (who && target &&
        glm::distance(interact_pos, who->GetTransform().Position()) > 1.2f * target->use_range)
        Hide();
    if (visible)
        if (TheCamera* cam = TheCamera::Get())
            GetTransform().SetRotation(Math::LookRotation(cam->GetFacingFront(), Math::kUp));
    if (visible && !select.Get()) Hide();
}

}  // namespace Tarnwick
