/*
 * Supplies the base of merge actions: both merges do nothing until a subclass overrides them, and
 * the checks compare a target's groups with merge_target.
 */
#include "actions/MAction.h"

#include "data/ItemData.h"
#include "player/PlayerCharacter.h"
#include "ui/ItemSlot.h"
#include "world/Selectable.h"

namespace Tarnwick {

void MAction::DoAction(PlayerCharacter*, ItemSlot*, ItemSlot*) const {}
void MAction::DoAction(PlayerCharacter*, ItemSlot*, Selectable*) const {}

void MAction::DoAction(PlayerCharacter* character, ItemSlot* slot) const {
    if (!character) return;
    Selectable* target = Selectable::GetNearestGroup(merge_target, character->GetTransform().Position(), 999.f);
    // Picks the slot-and-object overload, which is virtual, so a subclass that overrides only that
    // merge also works when used from a slot alone.
    if (target) DoAction(character, slot, target);
}

bool MAction::CanDoAction(PlayerCharacter*, Selectable* select) const { return select && select->HasGroup(merge_target); }

bool MAction::CanDoAction(PlayerCharacter*, ItemSlot* slot) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    return item && item->HasGroup(merge_target);
}

}  // namespace Tarnwick
