#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// Attacks the object when it can be hurt.
class ActionAttack : public SAction {
public:
    static void Describe(Fields<ActionAttack>& f) { f.Base<SAction>(); }

    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
