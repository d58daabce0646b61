/*
 * Works as a toggle: the slot's type decides between putting on and taking off, and also what its
 * index refers to.
 */
#include "actions/ActionEquip.h"

#include "data/ItemData.h"
#include "player/PlayerCharacter.h"
#include "ui/ItemSlot.h"
#include "ui/TheUI.h"

namespace Tarnwick {

bool ActionEquip::CanDoAction(PlayerCharacter*, ItemSlot* slot) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    return item && item->type == ItemType::Equipment;
}

void ActionEquip::DoAction(PlayerCharacter* character, ItemSlot* slot) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (!character || !item) return;
    if (slot->type == ItemSlotType::Equipment) {
        character->UnEquipItem(item, slot->index);
    } else if (slot->type == ItemSlotType::Inventory) {
        character->EquipItem(item, slot->index);
    }
    // Also reached for a slot of another type, where nothing is moved but the selection is still
    // cleared.
    if (TheUI* ui = TheUI::Get()) ui->CancelSelection();
}

}  // namespace Tarnwick
