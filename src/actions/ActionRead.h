#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// Shows the item's title and description in the read panel.
class ActionRead : public SAction {
public:
    static void Describe(Fields<ActionRead>& f) { f.Base<SAction>(); }

    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
