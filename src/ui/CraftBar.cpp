/*
 * Drives the category squares and the recipe bar they open. OnCreate hooks up the squares, so a
 * click reaches OnClickSlot, which opens or closes the sub-bar; Start adds the clicks in the
 * world, which cancel selections. Toggling the bar closes the sub-bar in both directions, so it
 * never carries an old category over.
 */
#include "ui/CraftBar.h"

#include "player/PlayerControlsMouse.h"
#include "ui/CraftSubBar.h"
#include "ui/UIAnim.h"

namespace Tarnwick {

void CraftBar::OnCreate() {
    instance_ = Ref<CraftBar>(this);
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        CategorySlot* s = slots[i].Get();
        if (!s) continue;
        s->slot_index = i;
        // The index is captured by value, so each square keeps reporting its own position.
        s->onClick.Add(this, [this, i](const GroupData* g) { OnClickSlot(i, g); });
        s->onClickRight.Add(this, [this, i](const GroupData* g) { OnClickSlotRight(i, g); });
    }
    UIAnim::SetBool(GetSceneObject(), "Visible", is_visible);
}

void CraftBar::Start() {
    if (PlayerControlsMouse* controls = PlayerControlsMouse::Get()) {
        // A left click in the world keeps the category highlight; a right click clears that as
        // well.
        controls->onClick.Add(this, [this](Vec3) { CancelSubSelection(); });
        controls->onRightClick.Add(this, [this](Vec3) { CancelSelection(); });
    }
}

void CraftBar::ToggleBar() {
    is_visible = !is_visible;
    CancelSelection();
    UIAnim::SetBool(GetSceneObject(), "Visible", is_visible);
    if (CraftSubBar* sub = sub_bar.Get()) sub->Hide();
    if (onToggle) onToggle();
}

void CraftBar::AfterSlideOut() {
    UIAnim::AfterSlideOut(GetSceneObject(), is_visible);
}

void CraftBar::SetVisible(bool v) {
    // Going through ToggleBar means selections are dropped and onToggle fires only on a real
    // change.
    if (is_visible != v) ToggleBar();
}

void CraftBar::OnClickSlot(int slot, const GroupData* category) {
    for (auto& s : slots)
        if (CategorySlot* c = s.Get()) c->UnselectSlot();
    CraftSubBar* sub = sub_bar.Get();
    // The sub-bar's own category decides, not the highlight, which has just been cleared on every
    // square.
    if (sub && category == sub->GetCurrentCategory()) {
        sub->Hide();
    } else {
        selected_slot = slot;
        if (CategorySlot* c = GetSlot(slot)) c->SelectSlot();
        if (sub) sub->ShowCategory(category);
    }
    if (onClickSlot)
        if (CategorySlot* c = GetSlot(slot)) onClickSlot(c);
}

void CraftBar::OnClickSlotRight(int slot, const GroupData*) {
    if (onRightClickSlot)
        if (CategorySlot* c = GetSlot(slot)) onRightClickSlot(c);
}

void CraftBar::CancelSelection() {
    selected_slot = -1;
    for (auto& s : slots)
        if (CategorySlot* c = s.Get()) c->UnselectSlot();
    CancelSubSelection();
}

void CraftBar::CancelSubSelection() {
    if (CraftSubBar* sub = sub_bar.Get()) sub->CancelSelection();
}

CategorySlot* CraftBar::GetSlot(int index) const {
    // An index of -1 gives nullptr, so GetSelectedSlot is null while nothing is selected.
    return index >= 0 && index < static_cast<int>(slots.size()) ? slots[index].Get() : nullptr;
}

}  // namespace Tarnwick
