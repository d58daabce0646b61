#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// Moves half of an inventory stack (rounded down) to the first empty inventory slot.
class ActionSplit : public SAction {
public:
    static void Describe(Fields<ActionSplit>& f) { f.Base<SAction>(); }

    using SAction::CanDoAction;
    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
    // A stack of at least 2, one more of the item fits, and an inventory slot is empty.
    bool CanDoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
