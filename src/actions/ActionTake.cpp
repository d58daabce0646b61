#include "actions/ActionTake.h"

#include "data/ConstructionData.h"
#include "data/ItemData.h"
#include "state/PlayerData.h"
#include "world/Construction.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ActionTake::DoAction(PlayerCharacter*, Selectable* select) const {
    PlayerData* pdata = PlayerData::Get();
    Construction* c = select ? select->GetComponent<Construction>() : nullptr;
    const ItemData* item = c && c->data ? c->data->take_item_data : nullptr;
    if (!pdata || !item || !pdata->CanTakeItem(item->id, 1)) return;
    float durability = item->durability;
    if (auto record = pdata->GetConstructed(c->GetUID())) durability = record->durability;
    // A construction that does not wear stores 0: the item would spoil the moment it is taken.
    if (durability <= 0.f) durability = item->durability;
    pdata->AddItem(item->id, 1, durability);
    select->Destroy(0.f);
}

}  // namespace Tarnwick
