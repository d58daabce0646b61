#pragma once
#include "engine/core/Component.h"
#include "ui/SlotBar.h"

namespace Tarnwick {

// The bar of what the character wears or holds: square i shows equip index i (Hand 0,
// Head 1, Body 2, Feet 3).
class EquipBar : public Component, public SlotBar {
public:
    static void Describe(Fields<EquipBar>& f) { f.Base<SlotBar>(); }
    static EquipBar* Get() { return instance_.Get(); }

    ItemSlotType BarType() const override { return ItemSlotType::Equipment; }
    // Only the left-click selection: the right-click one is reset by the bar's own clicks.
    void CancelSelection() override { selected_slot = -1; }
    void SwapSlot(ItemSlot* slot_click, ItemSlot* slot_other) override;
    void RefreshEquip();
    void SlowUpdate() { RefreshEquip(); }

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    static inline Ref<EquipBar> instance_;
};

}  // namespace Tarnwick
