/*
 * Swaps one container for its filled form, either from the item's selector or by merging it with a
 * source. The two paths differ in the position handed to ReplaceOne.
 */
#include "actions/ActionFill.h"

#include "actions/SlotRecord.h"
#include "data/ItemData.h"
#include "player/PlayerCharacter.h"
#include "ui/ItemSlot.h"
#include "world/Selectable.h"

namespace Tarnwick {

bool ActionFill::CanDoAction(PlayerCharacter* character, ItemSlot*) const {
    return character && Selectable::GetNearestGroup(merge_target, character->GetTransform().Position(), fill_range);
}

// Does not look for a source again, so CanDoAction must have passed; the merge overload below
// tests the object itself.
void ActionFill::DoAction(PlayerCharacter* character, ItemSlot* slot) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (!character || !item) return;
    SlotRecord::Of(slot).ReplaceOne(item->id, filled_item, character, character->GetTransform().Position());
}

void ActionFill::DoAction(PlayerCharacter* character, ItemSlot* slot, Selectable* select) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (!character || !item || !select || !select->HasGroup(merge_target)) return;
    SlotRecord::Of(slot).ReplaceOne(item->id, filled_item, character, select->GetPosition());
}

}  // namespace Tarnwick
