/*
 * Opens the action menu over an item square and runs the action picked there. Show stores the
 * character and the square, fills the buttons through RefreshPanel and then places the menu; a
 * pick comes back through OnClickAction, which hides the menu before acting. Both targets sit in
 * Ref handles that are looked up at each use, so either may read as none.
 */
#include "ui/ActionSelectorUI.h"

#include "actions/SAction.h"
#include "data/ItemData.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "player/PlayerCharacter.h"
#include "ui/ItemSlot.h"
#include "ui/TheUI.h"

namespace Tarnwick {

void ActionSelectorUI::OnCreate() {
    instance_ = Ref<ActionSelectorUI>(this);
    ActionMenu::OnCreate();
}

void ActionSelectorUI::Show(PlayerCharacter* who, ItemSlot* target) {
    if (!who || !target) return;
    // Already open for this pair: returning here keeps the opening animation from starting over.
    if (visible && slot.Get() == target && character.Get() == who) return;
    character = Ref<PlayerCharacter>(who);
    slot = Ref<ItemSlot>(target);
    visible = true;
    RefreshPanel();
    PlayOpening();
    GetSceneObject().SetActive(true);
    PlaceOver(*target);
}

void ActionSelectorUI::PlaceOver(ItemSlot& target) {
    RectTransform* rect = GetComponent<RectTransform>();
    RectTransform* parent = rect ? rect->ParentRect() : nullptr;
    RectTransform* over = target.GetRect();
    if (!rect || !parent || !over) return;
    // The square's centre in the parent's space, then the pivot there.
    parent->ApplyLayoutChain();
    const Vec3 world = over->WorldCenter();
    const Vec2 in_parent(parent->GetTransform().WorldToLocal() * Vec4(world, 1.f));
    const UIRect pr = parent->Rect();
    const Vec2 a0 = pr.PointAt(rect->anchor_min), a1 = pr.PointAt(rect->anchor_max);
    // The position counts from the pivot's point between the two anchors. With anchors at x 0 and
    // 100 and pivot 0.5 that point is 50, so a square centred at 80 gives 30.
    rect->anchored_position = in_parent - (a0 + (a1 - a0) * rect->pivot);
    rect->ApplyLayout();
    // Squares at the screen's edges would push the menu off it.
    Canvas* canvas = rect->GetCanvas();
    while (canvas && !canvas->IsRootCanvas()) {
        SceneObject* up = canvas->GetSceneObject().Parent();
        canvas = up ? up->GetComponentInParent<Canvas>() : nullptr;
    }
    if (canvas)
        if (RectTransform* area = canvas->Rect()) rect->KeepInside(*area);
}

void ActionSelectorUI::RefreshPanel() {
    ItemSlot* target = slot.Get();
    const ItemData* item = target ? target->GetItem() : nullptr;
    PlayerCharacter* who = character.Get();
    FillButtons(item ? item->actions : std::vector<const SAction*>{},
                [who, target](const SAction* a) { return a->CanDoAction(who, target); });
}

void ActionSelectorUI::OnClickAction(const SAction* action) {
    PlayerCharacter* who = character.Get();
    ItemSlot* target = slot.Get();
    if (!visible || !action || !who || !target) return;
    // Cancelling and hiding can change what the menu refers to, so local handles carry the pair
    // across and are read again afterwards. CanDoAction is asked once more because the buttons
    // show an earlier answer.
    Ref<PlayerCharacter> keep_who(who);
    Ref<ItemSlot> keep_slot(target);
    if (TheUI* ui = TheUI::Get()) ui->CancelSelection();
    Hide();
    who = keep_who.Get();
    target = keep_slot.Get();
    if (who && target && action->CanDoAction(who, target)) action->DoAction(who, target);
}

}  // namespace Tarnwick
