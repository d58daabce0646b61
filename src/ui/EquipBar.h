#pragma once
#include "ui/SlotBar.h"

namespace Tarnwick {

// The bar of what the character wears or holds; slot i shows equip index i.
class EquipBar : public SlotBar {
public:
    static void Describe(Fields<EquipBar>& f) { f.Base<SlotBar>(); }
    static EquipBar* Get() { return instance_.Get(); }
    // Only the left-click selection: the right-click one is reset by the bar's own clicks.
    void CancelSelection() override { selected_slot = -1; }

protected:
    void OnCreate() override { instance_ = this; }

private:
    static inline Ref<EquipBar> instance_;
};

}  // namespace Tarnwick
