#pragma once
#include <string>

#include "engine/core/MathUtil.h"
#include "state/InventoryItemData.h"
#include "ui/ItemSlot.h"

namespace Tarnwick {

class GroupData;
class ItemData;
class PlayerCharacter;

// Where an action's item lives in the player state: the bar of a slot and its index, read again
// whenever the action acts, since the record may have changed since the slot was drawn or
// since a delayed step was planned.
struct SlotRecord {
    ItemSlotType type = ItemSlotType::None;
    int index = -1;

    static SlotRecord Of(const ItemSlot* slot);

    // The record now in that place of the inventory or the equipment; none for other bars.
    InventoryItemRef Get() const;
    // The place holds at least one of the item.
    bool Holds(const std::string& item_id) const;
    // Removes one of the item from the place when it holds it; false when nothing was taken.
    bool TakeOne(const std::string& item_id) const;
    // Turns one of the item into `by` when the place holds it: an equipped one is replaced in
    // the same equipment slot, one from the inventory leaves it and `by` is gained with the take
    // effect from `from` (on the ground when it does not fit). False when nothing was replaced.
    bool ReplaceOne(const std::string& item_id, const ItemData* by, PlayerCharacter* character,
                    const Vec3& from) const;

    // The equipment index of the first equipped item of the group (map order); -1 for none.
    static int EquipIndexInGroup(const GroupData* group);
};

}  // namespace Tarnwick
