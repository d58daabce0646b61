#include "ui/EquipBar.h"

#include "data/ItemData.h"
#include "state/PlayerData.h"
#include "ui/StorageBar.h"

namespace Tarnwick {

void EquipBar::OnCreate() {
    instance_ = Ref<EquipBar>(this);
    WireSlots(this, false, true);
}

void EquipBar::Start() {
    SubscribeWorldRightClick(this);
}

void EquipBar::Update() {
    if (RefreshDue()) SlowUpdate();
}

void EquipBar::RefreshEquip() {
    PlayerData* pdata = PlayerData::Get();
    for (int s = 0; s < static_cast<int>(slots.size()); ++s)
        ShowRecord(s, pdata ? pdata->GetEquippedItemSlot(s) : nullptr, true);
}

void EquipBar::SwapSlot(ItemSlot* slot_click, ItemSlot* slot_other) {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata || !slot_click || !slot_other || slot_click->type != ItemSlotType::Equipment) return;
    // A piece of equipment goes only into the square of its own equip slot: anywhere else the
    // record would hold it under the wrong key.
    // The record as it is now decides, not the picture drawn up to 0.1 s ago.
    InventoryItemRef record = RecordOf(slot_other);
    const ItemData* item = record ? ItemData::Get(record->item_id) : nullptr;
    if (!item || item->type != ItemType::Equipment ||
        ItemData::GetEquipIndex(item->equip_slot) != slot_click->index)
        return;
    switch (slot_other->type) {
        case ItemSlotType::Inventory:
            pdata->EquipItemTo(slot_other->index, slot_click->index);
            CancelEverywhere();
            break;
        case ItemSlotType::Storage: {
            StorageBar* box = StorageBar::Get();
            if (!box || box->GetStorageUID().empty()) return;
            pdata->EquipItemFromStorage(box->GetStorageUID(), slot_other->index, slot_click->index);
            CancelEverywhere();
            break;
        }
        default: break;
    }
}

}  // namespace Tarnwick
