#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "ui/ItemSlot.h"

namespace Tarnwick {

// What the inventory and equipment bars share: their slots and the left-click selection.
// The bars' drawing, clicks and merges come with the slot bars of the game UI.
class SlotBar : public Component {
public:
    static void Describe(Fields<SlotBar>& f) { f.Field("slots", &SlotBar::slots); }

    std::vector<Ref<ItemSlot>> slots;
    int selected_slot = -1;
    int selected_right_slot = -1;

    ItemSlot* GetSlot(int index) const {
        return index >= 0 && index < static_cast<int>(slots.size()) ? slots[index].Get() : nullptr;
    }
    ItemSlot* GetSelectedSlot() const { return GetSlot(selected_slot); }
    bool HasSlotSelected() const { return selected_slot >= 0; }
    int GetSelectedSlotIndex() const { return selected_slot; }
    virtual void CancelSelection() {
        selected_slot = -1;
        selected_right_slot = -1;
    }
};

}  // namespace Tarnwick
