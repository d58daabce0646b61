#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// Equips the item of an inventory slot, or takes off the item of an equipment slot.
class ActionEquip : public SAction {
public:
    static void Describe(Fields<ActionEquip>& f) { f.Base<SAction>(); }

    using SAction::CanDoAction;
    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
    // The slot holds an equipment item.
    bool CanDoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
