#pragma once
#include "engine/core/Component.h"
#include "ui/SlotBar.h"

namespace Tarnwick {

// The bar of what the character carries: square i shows inventory slot i.
class InventoryBar : public Component, public SlotBar {
public:
    static void Describe(Fields<InventoryBar>& f) { f.Base<SlotBar>(); }
    static InventoryBar* Get() { return instance_.Get(); }

    ItemSlotType BarType() const override { return ItemSlotType::Inventory; }
    void SwapSlot(ItemSlot* slot_click, ItemSlot* slot_other) override;
    void RefreshInventory();
    void SlowUpdate() { RefreshInventory(); }
    // Where the square's rectangle stands in the world (the item-take effect flies there);
    // the zero vector for an index out of range.
    Vec3 GetSlotWorldPosition(int slot) const;

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    static inline Ref<InventoryBar> instance_;
};

}  // namespace Tarnwick
