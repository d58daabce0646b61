#pragma once
#include "ui/SlotBar.h"

namespace Tarnwick {

// The bar of what the character carries.
class InventoryBar : public SlotBar {
public:
    static void Describe(Fields<InventoryBar>& f) { f.Base<SlotBar>(); }
    static InventoryBar* Get() { return instance_.Get(); }

protected:
    void OnCreate() override { instance_ = this; }

private:
    static inline Ref<InventoryBar> instance_;
};

}  // namespace Tarnwick
