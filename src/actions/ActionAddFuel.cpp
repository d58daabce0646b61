#include "actions/ActionAddFuel.h"

#include "actions/SlotRecord.h"
#include "data/ItemData.h"
#include "ui/ItemSlot.h"
#include "world/Firepit.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ActionAddFuel::DoAction(PlayerCharacter*, ItemSlot* slot, Selectable* select) const {
    Firepit* fire = select ? select->GetComponent<Firepit>() : nullptr;
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (!fire || !item) return;
    // The wood must come out of the very slot used (an equipped stick from the equipment, not
    // some inventory slot of the same index), or the fire would be fed for free.
    if (!SlotRecord::Of(slot).TakeOne(item->id)) return;
    fire->AddFuel(fire->wood_add_fuel);
}

}  // namespace Tarnwick
