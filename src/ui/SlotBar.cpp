/*
 * Runs the clicks of the bars: one click selects a square, and a second, in the same or another
 * bar, stacks, merges or swaps the two. Squares report presses through the callbacks set in
 * WireSlots; OnClickSlot then finds the earlier selection with SelectedAnywhere and picks one
 * outcome, trying stack, merge and swap in that order. Changes go to the player's record rather
 * than to the squares, which a later refresh redraws through ShowRecord. Drawn squares can
 * therefore lag behind the record, so CombineStacks reads the record afresh.
 */
#include "ui/SlotBar.h"

#include <cstdint>

#include "actions/MAction.h"
#include "data/ItemData.h"
#include "engine/core/Time.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControlsMouse.h"
#include "state/PlayerData.h"
#include "ui/ActionSelectorUI.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "ui/StorageBar.h"
#include "ui/TheUI.h"

namespace Tarnwick {

namespace {

void HideItemMenu() {
    if (ActionSelectorUI* menu = ActionSelectorUI::Get()) menu->Hide();
}

// An empty string means that no box is open.
std::string OpenBox() {
    StorageBar* bar = StorageBar::Get();
    return bar ? bar->GetStorageUID() : std::string();
}

SlotBar* BarOf(ItemSlotType type) {
    switch (type) {
        case ItemSlotType::Inventory: return InventoryBar::Get();
        case ItemSlotType::Equipment: return EquipBar::Get();
        case ItemSlotType::Storage: return StorageBar::Get();
        default: return nullptr;
    }
}

}  // namespace

// Only left-click selections count; a square that merely has its action menu open is not found
// here.
ItemSlot* SlotBar::SelectedAnywhere() {
    if (EquipBar* bar = EquipBar::Get())
        if (ItemSlot* s = bar->GetSelectedSlot()) return s;
    if (StorageBar* bar = StorageBar::Get())
        if (ItemSlot* s = bar->GetSelectedSlot()) return s;
    if (InventoryBar* bar = InventoryBar::Get())
        if (ItemSlot* s = bar->GetSelectedSlot()) return s;
    return nullptr;
}

void SlotBar::CancelEverywhere() {
    if (TheUI* ui = TheUI::Get()) {
        ui->CancelSelection();
        return;
    }
    for (ItemSlotType t : {ItemSlotType::Equipment, ItemSlotType::Inventory, ItemSlotType::Storage})
        if (SlotBar* bar = BarOf(t)) bar->CancelSelection();
    HideItemMenu();
}

InventoryItemRef SlotBar::RecordOf(const ItemSlot* slot) {
    PlayerData* pdata = PlayerData::Get();
    if (!slot || !pdata) return nullptr;
    InventoryItemRef record;
    switch (slot->type) {
        case ItemSlotType::Inventory: record = pdata->GetItemSlot(slot->index); break;
        case ItemSlotType::Equipment: record = pdata->GetEquippedItemSlot(slot->index); break;
        case ItemSlotType::Storage: {
            const std::string uid = OpenBox();
            if (!uid.empty()) record = PlayerData::GetStoredItemSlot(pdata->GetStoredData(uid), slot->index);
            break;
        }
        default: break;
    }
    // A record left with zero quantity counts as empty.
    return record && record->quantity > 0 ? record : nullptr;
}

void SlotBar::WireSlots(Object* owner, bool digit_keys, bool equip) {
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        ItemSlot* s = slots[i].Get();
        // A missing square is skipped without renumbering the rest, so square i still matches
        // record slot i.
        if (!s) continue;
        s->index = i;
        if (equip) s->is_equip = true;
        auto left = [this, i](const CraftData* item) { OnClickSlot(i, item); };
        auto right = [this, i](const CraftData* item) { OnClickSlotRight(i, item); };
        s->onClick.Add(owner, left);
        s->onClickRight.Add(owner, right);
        s->onClickLong.Add(owner, right);
        s->onClickDouble.Add(owner, right);
        if (digit_keys) s->onPressKey.Add(owner, left);
    }
}

void SlotBar::SubscribeWorldRightClick(Object* owner) {
    if (PlayerControlsMouse* controls = PlayerControlsMouse::Get())
        controls->onRightClick.Add(owner, [this](Vec3) { CancelSelection(); });
}

bool SlotBar::RefreshDue() {
    timer += Time::DeltaTime();
    if (timer <= kRefreshSeconds) return false;
    // With frames of 0.03 s the sum passes 0.1 on the fourth, at 0.12; the excess is dropped, not
    // carried over.
    timer = 0.f;
    return true;
}

void SlotBar::ShowRecord(int s, const InventoryItemRef& record, bool quantity_one) {
    ItemSlot* slot = GetSlot(s);
    if (!slot) return;
    // An id without a definition is drawn as an empty square.
    const ItemData* def = record ? ItemData::Get(record->item_id) : nullptr;
    if (record && def) {
        slot->SetSlot(def, quantity_one ? 1 : record->quantity, record->durability,
                      s == selected_slot || s == selected_right_slot);
    } else {
        slot->SetSlot(nullptr, 0, 0.f, false);
    }
}

void SlotBar::OnClickSlot(int slot, const CraftData* item) {
    ItemSlot* click = GetSlot(slot);
    ItemSlot* other = SelectedAnywhere();
    const int prev_right = selected_right_slot;

    HideItemMenu();
    selected_right_slot = -1;
    // The square whose menu was open was clicked again: closing the menu and clearing the
    // selection is all that happens. The old index is saved above because the field is reset
    // before this test.
    if (slot == prev_right) {
        selected_slot = -1;
        return;
    }

    const ItemSlotType own = BarType();
    if (click && other) {
        const ItemData* a = click->GetItem();
        const ItemData* b = other->GetItem();
        // A merge consumes from the slots by their numbers in the carried items: a box square
        // would name the wrong inventory slot, so storage takes no part in merges.
        const bool mergeable = own != ItemSlotType::Storage && click->type != ItemSlotType::Storage &&
                               other->type != ItemSlotType::Storage;
        if (a && b) {
            if (click == other) {
                selected_slot = -1;
                selected_right_slot = -1;
                return;
            }
            // Returns even when the two stacks do not fit together, leaving both and the selection
            // as they were. Equal items on the equipment bar skip this and go on to the merge
            // check.
            if (own != ItemSlotType::Equipment && a == b) {
                CombineStacks(click, other);
                return;
            }
            if (mergeable) {
                PlayerCharacter* character = PlayerCharacter::Get();
                // The clicked item's action is tried first, on the selected item; the reverse
                // follows only if that one is absent or refused.
                const MAction* m1 = a->FindMergeAction(b);
                const MAction* m2 = b->FindMergeAction(a);
                if (m1 && m1->CanDoAction(character, other)) {
                    DoMergeAction(m1, click, other);
                    return;
                }
                if (m2 && m2->CanDoAction(character, click)) {
                    DoMergeAction(m2, other, click);
                    return;
                }
            }
        }
        // Also true when one side is empty, which is how a selected item moves into an empty
        // square.
        if (a != b) {
            // Only a piece of equipment, into the square of its own equip slot.
            const bool fits = own != ItemSlotType::Equipment ||
                              (b && b->type == ItemType::Equipment &&
                               ItemData::GetEquipIndex(b->equip_slot) == click->index);
            if (fits) {
                SwapSlot(click, other);
                return;
            }
        }
    }
    // An empty square is not selected, and a selection made earlier stays.
    if (!item) return;
    // This must come before the assignment below, since a bar's own cancel resets selected_slot.
    CancelEverywhere();
    selected_slot = slot;
    if (onClickSlot && click) onClickSlot(click);
}

void SlotBar::OnClickSlotRight(int slot, const CraftData* item) {
    selected_slot = -1;
    selected_right_slot = -1;
    HideItemMenu();
    // A null item only clears this bar's selection and the menu; the hook at the end still fires
    // for the square.
    const ItemData* idata = item ? item->GetItem() : nullptr;
    if (idata && !idata->actions.empty() && GetSlot(slot)) {
        selected_right_slot = slot;
        if (ActionSelectorUI* menu = ActionSelectorUI::Get()) menu->Show(PlayerCharacter::Get(), GetSlot(slot));
    }
    if (onRightClickSlot)
        if (ItemSlot* s = GetSlot(slot)) onRightClickSlot(s);
}

void SlotBar::CombineStacks(ItemSlot* slot_click, ItemSlot* slot_other) {
    const ItemSlotType own = BarType();
    PlayerData* pdata = PlayerData::Get();
    if (!pdata || !slot_click || !slot_other || slot_click->type != own) return;
    if (own != ItemSlotType::Inventory && own != ItemSlotType::Storage) return;
    const ItemSlotType from = slot_other->type;
    if (from != ItemSlotType::Inventory && from != ItemSlotType::Storage) return;
    const std::string uid = OpenBox();
    if ((own == ItemSlotType::Storage || from == ItemSlotType::Storage) && uid.empty()) return;

    // The records as they are now, not as last drawn: the move is decided on what will move.
    InventoryItemRef target = RecordOf(slot_click);
    InventoryItemRef source = RecordOf(slot_other);
    if (!target || !source || target->item_id != source->item_id) return;
    const ItemData* def = ItemData::Get(source->item_id);
    if (!def) return;
    const int n = source->quantity;
    // With a limit of 20, 15 + 5 is allowed and 15 + 6 is refused; there is no partial move. The
    // sum is taken in 64 bits so that it cannot overflow.
    if (int64_t{target->quantity} + n > def->inventory_max) return;
    // Copied first, so that the add below does not depend on the source record after the removal.
    const std::string id = source->item_id;
    const float durability = source->durability;

    if (from == ItemSlotType::Inventory) {
        pdata->RemoveItemAt(slot_other->index, n);
    } else {
        pdata->RemoveStoredItemAt(uid, slot_other->index, n);
    }
    if (own == ItemSlotType::Inventory) {
        pdata->AddItemAt(id, slot_click->index, n, durability);
    } else {
        pdata->AddStoredItemAt(uid, id, slot_click->index, n, durability);
    }
    // The selected square was in the source bar and has given up its whole stack, so its selection
    // goes.
    if (SlotBar* bar = BarOf(from)) bar->CancelSelection();
}

void SlotBar::DoMergeAction(const MAction* action, ItemSlot* slot_action, ItemSlot* slot_other) {
    if (!action || !slot_action || !slot_other) return;
    action->DoAction(PlayerCharacter::Get(), slot_action, slot_other);
    CancelEverywhere();
}

}  // namespace Tarnwick
