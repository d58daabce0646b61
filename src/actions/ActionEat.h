#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// Eats the food of the slot.
class ActionEat : public SAction {
public:
    static void Describe(Fields<ActionEat>& f) { f.Base<SAction>(); }

    using SAction::CanDoAction;
    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
    // The slot holds a consumable item.
    bool CanDoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
