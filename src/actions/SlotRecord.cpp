/*
 * Reads and changes the item at a remembered place in the player state. Each call looks the record
 * up afresh and compares item ids first, so a delayed step cannot spend a different item that has
 * since landed there.
 */
#include "actions/SlotRecord.h"

#include "data/ItemData.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"

namespace Tarnwick {

SlotRecord SlotRecord::Of(const ItemSlot* slot) {
    // A null slot gives type None, for which Get finds no record, so the later calls return false.
    return slot ? SlotRecord{slot->type, slot->index} : SlotRecord{};
}

InventoryItemRef SlotRecord::Get() const {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return nullptr;
    if (type == ItemSlotType::Inventory) return pdata->GetItemSlot(index);
    if (type == ItemSlotType::Equipment) return pdata->GetEquippedItemSlot(index);
    return nullptr;
}

bool SlotRecord::Holds(const std::string& item_id) const {
    InventoryItemRef r = Get();
    return r && r->quantity > 0 && r->item_id == item_id;
}

bool SlotRecord::TakeOne(const std::string& item_id) const {
    if (!Holds(item_id)) return false;
    PlayerData* pdata = PlayerData::Get();
    if (type == ItemSlotType::Equipment) {
        // An equipped item is taken by unequipping the slot, not by lowering a count.
        pdata->UnequipItem(index);
    } else {
        pdata->RemoveItemAt(index, 1);
    }
    return true;
}

bool SlotRecord::ReplaceOne(const std::string& item_id, const ItemData* by, PlayerCharacter* character,
                            const Vec3& from) const {
    if (!by || !character || !Holds(item_id)) return false;
    PlayerData* pdata = PlayerData::Get();
    if (type == ItemSlotType::Equipment) {
        pdata->UnequipItem(index);
        // The replacement starts with the durability of its own definition; the wear of the old
        // item is not carried over.
        pdata->EquipItem(index, by->id, by->durability);
    } else {
        pdata->RemoveItemAt(index, 1);
        character->GainItem(by, 1, from);
    }
    return true;
}

int SlotRecord::EquipIndexInGroup(const GroupData* group) {
    PlayerData* pdata = PlayerData::Get();
    if (!group || !pdata || !pdata->equipped_items) return -1;
    for (auto& [eslot, r] : *pdata->equipped_items)
        if (r)
            if (const ItemData* d = ItemData::Get(r->item_id); d && d->HasGroup(group)) return eslot;
    // Callers test for a negative index before they use it.
    return -1;
}

}  // namespace Tarnwick
