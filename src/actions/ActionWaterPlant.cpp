/*
 * Waters a plant at the cost of the equipped tool: the tool's record is looked up by group, the
 * cost is taken from its equipment slot, then the plant gets its water and the character plays the
 * animation.
 */
#include "actions/ActionWaterPlant.h"

#include "actions/ActionAnim.h"
#include "data/ItemData.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "world/Plant.h"
#include "world/Selectable.h"

namespace Tarnwick {

bool ActionWaterPlant::CanDoAction(PlayerCharacter* character, Selectable* select) const {
    return select && select->GetComponent<Plant>() && HasTool(character);
}

void ActionWaterPlant::DoAction(PlayerCharacter* character, Selectable* select) const {
    PlayerData* pdata = PlayerData::Get();
    Plant* plant = select ? select->GetComponent<Plant>() : nullptr;
    // The equipment slot the can is in, which need not be the one its definition names.
    const int eslot = ToolIndex();
    InventoryItemRef record = pdata && eslot >= 0 ? pdata->GetEquippedItemSlot(eslot) : nullptr;
    const ItemData* tool = record ? ItemData::Get(record->item_id) : nullptr;
    // Every check comes before the cost, so a missing plant, tool or character spends nothing.
    if (!character || !tool || !plant) return;
    if (tool->durability_type == DurabilityType::UsageCount) {
        // A tool counted by uses pays one point of durability here; any other kind leaves the slot
        // instead.
        pdata->AddEquipDurability(eslot, -1.f);
    } else {
        character->RemoveEquipItem(eslot);
    }
    plant->AddWater(character);
    character->TriggerAction(ActionAnim::Water(character), plant->GetTransform().Position(), 1.f, nullptr);
}

}  // namespace Tarnwick
