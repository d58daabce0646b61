/*
 * Looks for the tool by group: HasTool asks the character, while ToolIndex searches the equipment
 * records for its slot.
 */
#include "actions/ToolAction.h"

#include "actions/SlotRecord.h"
#include "player/PlayerCharacter.h"

namespace Tarnwick {

bool ToolAction::HasTool(const PlayerCharacter* character) const {
    return character && character->HasEquippedItemInGroup(required_item);
}

int ToolAction::ToolIndex() const { return SlotRecord::EquipIndexInGroup(required_item); }

}  // namespace Tarnwick
