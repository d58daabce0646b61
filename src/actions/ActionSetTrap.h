#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// Arms a sprung trap again.
class ActionSetTrap : public SAction {
public:
    static void Describe(Fields<ActionSetTrap>& f) { f.Base<SAction>(); }

    using SAction::CanDoAction;
    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // The object has a trap that is not armed.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
