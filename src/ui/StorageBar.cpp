/*
 * Shows one box's contents in a panel that ShowStorage opens and Hide closes. storage_uid is the
 * state the rest hangs on: clicks and swaps stop while it is empty, and RefreshStorage reads the
 * box it names. While the panel is visible, Update redraws the squares and checks the box and its
 * distance at the shared refresh pace. The lid follows the panel through SetOpenChest, which
 * closes the earlier lid before opening another.
 */
#include "ui/StorageBar.h"

#include "engine/core/SceneObject.h"
#include "player/PlayerCharacter.h"
#include "data/ItemData.h"
#include "fx/ChestAnim.h"
#include "state/PlayerData.h"
#include "world/Selectable.h"

namespace Tarnwick {

void StorageBar::OnCreate() {
    instance_ = Ref<StorageBar>(this);
    WireSlots(this, false, false);
    UIPanel::OnCreate();
    // Until the first Show, the panel must not catch clicks meant for what lies behind it.
    SetTakesInput(false);
}

void StorageBar::Start() {
    UIPanel::Start();
    SubscribeWorldRightClick(this);
}

void StorageBar::Update() {
    UIPanel::Update();
    if (IsVisible() && RefreshDue()) SlowUpdate();
}

void StorageBar::SetTakesInput(bool on) {
    if (CanvasGroup* g = canvas_group.Get()) {
        g->blocks_raycasts = on;
        g->interactable = on;
    }
}

void StorageBar::OnClickSlot(int slot, const CraftData* item) {
    if (!IsVisible() || storage_uid.empty()) return;
    SlotBar::OnClickSlot(slot, item);
}

void StorageBar::OnClickSlotRight(int slot, const CraftData* item) {
    if (!IsVisible() || storage_uid.empty()) return;
    selected_slot = -1;
    selected_right_slot = -1;
    SlotBar::OnClickSlotRight(slot, nullptr);  // stored items get no action menu
}

void StorageBar::RefreshStorage() {
    PlayerData* pdata = PlayerData::Get();
    auto box = pdata ? pdata->GetStoredData(storage_uid) : nullptr;
    if (!box) return;
    for (int s = 0; s < static_cast<int>(slots.size()); ++s) {
        InventoryItemRef record = PlayerData::GetStoredItemSlot(box, s);
        // With 20 squares and max_items 10, squares 0 to 9 are drawn empty when they hold nothing
        // and 10 to 19 are hidden; a square holding a known item is shown even past the limit.
        if (record && ItemData::Get(record->item_id)) {
            ShowRecord(s, record);
        } else if (s < max_items) {
            ShowRecord(s, nullptr);
        } else if (ItemSlot* slot = GetSlot(s)) {
            slot->Hide();
        }
    }
}

void StorageBar::SlowUpdate() {
    RefreshStorage();
    if (!IsVisible()) return;
    Selectable* box = Selectable::GetByUID(storage_uid);
    if (!box) {
        // A box destroyed (or taken away) while open would leave the panel up for good.
        Hide(false);
        return;
    }
    PlayerCharacter* character = PlayerCharacter::Get();
    // With a use range of 2, the panel closes beyond 2.4.
    if (character && glm::distance(box->GetPosition(), character->GetTransform().Position()) >
                         1.2f * box->use_range)
        Hide(false);
}

void StorageBar::SwapSlot(ItemSlot* slot_click, ItemSlot* slot_other) {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata || !slot_click || !slot_other || slot_click->type != ItemSlotType::Storage) return;
    if (storage_uid.empty()) return;
    switch (slot_other->type) {
        case ItemSlotType::Inventory:
            pdata->SwapStoredItemWithInventory(storage_uid, slot_other->index, slot_click->index);
            CancelEverywhere();
            break;
        case ItemSlotType::Storage:
            pdata->SwapStoredItemSlots(storage_uid, slot_click->index, slot_other->index);
            // Both squares belong to this bar, so its own cancel is enough.
            CancelSelection();
            break;
        case ItemSlotType::Equipment:
            pdata->UnequipItemToStorage(storage_uid, slot_other->index, slot_click->index);
            CancelEverywhere();
            break;
        default: break;
    }
}

Vec3 StorageBar::GetSlotWorldPosition(int slot) const {
    ItemSlot* s = GetSlot(slot);
    RectTransform* r = s ? s->GetRect() : nullptr;
    return r ? r->WorldCenter() : Vec3(0.f);
}

void StorageBar::ShowStorage(const std::string& uid, int max) {
    storage_uid = uid;
    max_items = max;
    // The uid and size must be set first; drawing before Show keeps the previous box's items from
    // appearing as the panel fades in.
    RefreshStorage();
    Show(false);
    Selectable* box = Selectable::GetByUID(uid);
    SetOpenChest(box ? box->GetComponent<ChestAnim>() : nullptr);
}

void StorageBar::SetOpenChest(ChestAnim* chest) {
    // Showing the same box again leaves its lid open instead of closing and reopening it.
    if (ChestAnim* old = open_chest_.Get(); old && old != chest) old->SetOpen(false);
    open_chest_ = Ref<ChestAnim>(chest);
    if (chest) chest->SetOpen(true);
}

void StorageBar::Show(bool instant) {
    UIPanel::Show(instant);
    SetTakesInput(true);
}

void StorageBar::Hide(bool instant) {
    UIPanel::Hide(instant);
    SetTakesInput(false);
    selected_slot = -1;
    selected_right_slot = -1;
    // Forgotten at once, so the squares stop answering clicks while the panel is still fading.
    storage_uid.clear();
    SetOpenChest(nullptr);
}

}  // namespace Tarnwick
