#include "actions/ActionCook.h"

#include "actions/SlotRecord.h"
#include "data/ItemData.h"
#include "fx/ItemTakeFX.h"
#include "state/PlayerData.h"
#include "ui/ItemSlot.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ActionCook::DoAction(PlayerCharacter*, ItemSlot* slot, Selectable* select) const {
    PlayerData* pdata = PlayerData::Get();
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (!pdata || !item || !cooked_item || !select || !pdata->CanTakeItem(cooked_item->id, 1)) return;
    // Nothing cooked out of a slot that no longer holds the raw item.
    if (!SlotRecord::Of(slot).TakeOne(item->id)) return;
    const int to = pdata->AddItem(cooked_item->id, 1, cooked_item->durability);
    ItemTakeFX::DoTakeFX(select->GetPosition(), cooked_item, to);
}

}  // namespace Tarnwick
