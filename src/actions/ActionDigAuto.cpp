/*
 * Digs the used spot with a tool from the required group. The tool is looked up when the animation
 * ends, because the equipment can change in those 1.5 seconds.
 */
#include "actions/ActionDigAuto.h"

#include "actions/ActionAnim.h"
#include "actions/SlotRecord.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "world/DigSpot.h"
#include "world/Selectable.h"

namespace Tarnwick {

bool ActionDigAuto::CanDoAction(PlayerCharacter* character, Selectable*) const { return HasTool(character); }

void ActionDigAuto::DoAction(PlayerCharacter* character, Selectable* select) const {
    DigSpot* spot = select ? select->GetComponent<DigSpot>() : nullptr;
    if (!character || !spot) return;
    Ref<DigSpot> target(spot);
    // Copied to a local so that the callback holds the group and not this action.
    const GroupData* tool = required_item;
    character->TriggerAction(ActionAnim::Dig(character), spot->GetTransform().Position(), 1.5f, [target, tool] {
        if (DigSpot* s = target.Get()) s->Dig();
        // A negative index means no tool of the group is equipped any more, and the wear is
        // skipped.
        const int eslot = SlotRecord::EquipIndexInGroup(tool);
        if (PlayerData* pdata = PlayerData::Get(); pdata && eslot >= 0) pdata->AddEquipDurability(eslot, -1.f);
    });
}

}  // namespace Tarnwick
