/*
 * Shows the player's carried items and moves items into its squares from this bar, the equipment
 * bar or a storage box. Update redraws from the player data whenever a refresh is due, so SwapSlot
 * changes only the data and the selections, and the squares follow at a later refresh.
 */
#include "ui/InventoryBar.h"

#include "data/GameData.h"
#include "engine/content/Template.h"
#include "fx/ItemSelectedFX.h"
#include "game/TheGame.h"
#include "state/PlayerData.h"
#include "ui/StorageBar.h"
#include "ui/TheUI.h"

namespace Tarnwick {

void InventoryBar::OnCreate() {
    instance_ = Ref<InventoryBar>(this);
    WireSlots(this, true, false);
}

void InventoryBar::Start() {
    SubscribeWorldRightClick(this);
    const GameData* game = GameData::Get();
    // The existing effect is checked first, so a further bar does not add a second one.
    if (!TheGame::IsMobile() && !ItemSelectedFX::Get() && game && game->item_select_fx)
        game->item_select_fx->Instantiate(GetScene(), GetTransform().Position(), Math::kIdentity);
}

void InventoryBar::Update() {
    if (RefreshDue()) SlowUpdate();
}

void InventoryBar::RefreshInventory() {
    PlayerData* pdata = PlayerData::Get();
    // Without player data each square is given an empty record.
    for (int s = 0; s < static_cast<int>(slots.size()); ++s)
        ShowRecord(s, pdata ? pdata->GetItemSlot(s) : nullptr);
}

void InventoryBar::SwapSlot(ItemSlot* slot_click, ItemSlot* slot_other) {
    PlayerData* pdata = PlayerData::Get();
    // The clicked square is the destination and must belong to the inventory; the other square's
    // type picks the kind of move.
    if (!pdata || !slot_click || !slot_other || slot_click->type != ItemSlotType::Inventory) return;
    switch (slot_other->type) {
        case ItemSlotType::Inventory:
            pdata->SwapItemSlots(slot_click->index, slot_other->index);
            // Both squares are in this bar, so its own selection is enough to clear; moves between
            // bars clear every bar.
            CancelSelection();
            break;
        case ItemSlotType::Equipment:
            pdata->UnequipItemTo(slot_other->index, slot_click->index);
            CancelEverywhere();
            break;
        case ItemSlotType::Storage: {
            StorageBar* box = StorageBar::Get();
            // Leaves before CancelEverywhere, so the selection survives when nothing was moved.
            if (!box || box->GetStorageUID().empty()) return;
            pdata->SwapStoredItemWithInventory(box->GetStorageUID(), slot_click->index, slot_other->index);
            CancelEverywhere();
            break;
        }
        default: break;
    }
}

Vec3 InventoryBar::GetSlotWorldPosition(int slot) const {
    ItemSlot* s = GetSlot(slot);
    RectTransform* r = s ? s->GetRect() : nullptr;
    // A missing square or rectangle yields the zero vector.
    return r ? r->WorldCenter() : Vec3(0.f);
}

}  // namespace Tarnwick
