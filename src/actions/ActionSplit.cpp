/*
 * Splits an inventory stack by changing the player's records: half is removed from the source
 * slot, then added to the first empty one with the same durability.
 */
#include "actions/ActionSplit.h"

#include "data/ItemData.h"
#include "state/PlayerData.h"
#include "ui/ItemSlot.h"

namespace Tarnwick {

bool ActionSplit::CanDoAction(PlayerCharacter*, ItemSlot* slot) const {
    PlayerData* pdata = PlayerData::Get();
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    return pdata && item && slot->GetQuantity() >= 2 && pdata->CanTakeItem(item->id, 1) &&
           pdata->GetFirstEmptySlot() >= 0;
}

void ActionSplit::DoAction(PlayerCharacter*, ItemSlot* slot) const {
    PlayerData* pdata = PlayerData::Get();
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (!pdata || !item || slot->type != ItemSlotType::Inventory) return;
    // Halves of the stack as it is in the record, which may differ from what the slot last drew.
    InventoryItemRef record = pdata->GetItemSlot(slot->index);
    if (!record || record->item_id != item->id) return;
    const int empty = pdata->GetFirstEmptySlot();
    // Integer division: a stack of 5 keeps 3 and moves 2, and a stack of 1 gives 0, which ends the
    // split below.
    const int half = record->quantity / 2;
    if (empty < 0 || half <= 0) return;
    // Read before RemoveItemAt changes the stack, so both halves carry the same wear.
    const float durability = record->durability;
    pdata->RemoveItemAt(slot->index, half);
    pdata->AddItemAt(item->id, empty, half, durability);
}

}  // namespace Tarnwick
