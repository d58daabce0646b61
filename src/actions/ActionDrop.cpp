#include "actions/ActionDrop.h"

#include "player/PlayerCharacter.h"
#include "ui/ItemSlot.h"

namespace Tarnwick {

void ActionDrop::DoAction(PlayerCharacter* character, ItemSlot* slot) const {
    if (!character || !slot) return;
    // The character drops by inventory or equipment index: a storage slot's index is neither.
    if (slot->type == ItemSlotType::Equipment) {
        character->DropEquippedItem(slot->index);
    } else if (slot->type == ItemSlotType::Inventory) {
        character->DropItem(slot->index);
    }
}

}  // namespace Tarnwick
