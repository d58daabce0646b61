#pragma once
#include "actions/MAction.h"

namespace Tarnwick {

// Wood on a fire: the item of the slot feeds the fire pit the pit's own wood_add_fuel.
class ActionAddFuel : public MAction {
public:
    static void Describe(Fields<ActionAddFuel>& f) { f.Base<MAction>(); }

    using MAction::DoAction;
    // Takes one of the item from the slot's own bar and, only when one was taken, adds the fuel.
    void DoAction(PlayerCharacter* character, ItemSlot* slot, Selectable* select) const override;
};

}  // namespace Tarnwick
