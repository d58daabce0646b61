/*
 * Passes the food and its slot index to the character, which does the eating. DoAction does not
 * test the item type, so CanDoAction must have passed first.
 */
#include "actions/ActionEat.h"

#include "data/ItemData.h"
#include "player/PlayerCharacter.h"
#include "ui/ItemSlot.h"

namespace Tarnwick {

bool ActionEat::CanDoAction(PlayerCharacter*, ItemSlot* slot) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    return item && item->type == ItemType::Consumable;
}

void ActionEat::DoAction(PlayerCharacter* character, ItemSlot* slot) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (character && item) character->EatItem(item, slot->index);
}

}  // namespace Tarnwick
