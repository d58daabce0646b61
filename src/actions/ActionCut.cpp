/*
 * Swaps one item for its cut form in the player's data. Room for the result is checked before
 * anything is taken, and the result is added only after the take succeeded, so a refusal at either
 * step creates nothing.
 */
#include "actions/ActionCut.h"

#include "actions/SlotRecord.h"
#include "data/ItemData.h"
#include "fx/ItemTakeFX.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "ui/ItemSlot.h"

namespace Tarnwick {

void ActionCut::DoAction(PlayerCharacter* character, ItemSlot* slot, ItemSlot*) const {
    PlayerData* pdata = PlayerData::Get();
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (!character || !pdata || !item || !cut_item || !pdata->CanTakeItem(cut_item->id, 1)) return;
    if (!SlotRecord::Of(slot).TakeOne(item->id)) return;
    const int to = pdata->AddItem(cut_item->id, 1, cut_item->durability);
    ItemTakeFX::DoTakeFX(character->GetTransform().Position(), cut_item, to);
}

}  // namespace Tarnwick
