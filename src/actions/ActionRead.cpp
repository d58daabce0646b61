/*
 * Passes the title and description of the slot's craftable item to the read panel; without an item
 * or a panel nothing happens.
 */
#include "actions/ActionRead.h"

#include "data/CraftData.h"
#include "ui/ItemSlot.h"
#include "ui/ReadPanel.h"

namespace Tarnwick {

void ActionRead::DoAction(PlayerCharacter*, ItemSlot* slot) const {
    const CraftData* item = slot ? slot->GetCraftable() : nullptr;
    ReadPanel* panel = ReadPanel::Get();
    if (item && panel) panel->ShowPanel(item->title, item->desc);
}

}  // namespace Tarnwick
