#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Hook.h"
#include "engine/core/MathUtil.h"
#include "state/InventoryItemData.h"
#include "ui/ItemSlot.h"

namespace Tarnwick {

class CraftData;
class MAction;
class Object;
class PlayerData;

// What the inventory, equipment and storage bars share: their squares, the selection and the
// click state machine that selects, stacks, merges, swaps and moves between the three bars.
// A bar holds no items: it redraws from the player's record and changes it only through the
// record's operations or merge actions.
class SlotBar {
public:
    virtual ~SlotBar() = default;
    static void Describe(Fields<SlotBar>& f) { f.Field("slots", &SlotBar::slots); }

    static constexpr float kRefreshSeconds = 0.1f;

    std::vector<Ref<ItemSlot>> slots;
    Hook<ItemSlot*> onClickSlot, onRightClickSlot;
    int selected_slot = -1;
    int selected_right_slot = -1;
    float timer = 0.f;

    // The bar's own kind of square.
    virtual ItemSlotType BarType() const = 0;

    ItemSlot* GetSlot(int index) const {
        return index >= 0 && index < static_cast<int>(slots.size()) ? slots[index].Get() : nullptr;
    }
    ItemSlot* GetSelectedSlot() const { return GetSlot(selected_slot); }
    bool HasSlotSelected() const { return selected_slot >= 0; }
    int GetSelectedSlotIndex() const { return selected_slot; }

    // Both selections back to none (the equipment bar keeps its right-click one).
    virtual void CancelSelection() {
        selected_slot = -1;
        selected_right_slot = -1;
    }
    // A left click (or a digit key) on square `slot` showing `item`.
    virtual void OnClickSlot(int slot, const CraftData* item);
    // A right click, long press or double press: the item's action menu.
    virtual void OnClickSlotRight(int slot, const CraftData* item);
    // Moves or swaps what `slot_other` holds into `slot_click` of this bar.
    virtual void SwapSlot(ItemSlot* slot_click, ItemSlot* slot_other) = 0;
    // Stacks the whole of `slot_other` onto `slot_click` when both hold the same item and the
    // sum stays within its stack limit (inventory and storage bars).
    void CombineStacks(ItemSlot* slot_click, ItemSlot* slot_other);
    // Runs the merge of the item in slot_action with the one in slot_other, then clears the
    // selection everywhere.
    void DoMergeAction(const MAction* action, ItemSlot* slot_action, ItemSlot* slot_other);

    // The selected square of the equipment bar, else the storage bar's, else the inventory bar's.
    static ItemSlot* SelectedAnywhere();
    // TheUI.CancelSelection when the HUD has one, else every bar's own.
    static void CancelEverywhere();
    // The record a square of any bar shows now; none when empty, out of range, or a storage
    // square without an open box.
    static InventoryItemRef RecordOf(const ItemSlot* slot);

protected:
    // Sets index (and is_equip) on every square and wires its callbacks to this bar.
    void WireSlots(Object* owner, bool digit_keys, bool equip);
    // Right click on the world: the bar's own cancel.
    void SubscribeWorldRightClick(Object* owner);
    // Adds the frame time; true when a refresh is due.
    bool RefreshDue();
    // Draws square s from a record (none: empty), selected when it is either selection.
    void ShowRecord(int s, const InventoryItemRef& record, bool quantity_one = false);
};

}  // namespace Tarnwick
