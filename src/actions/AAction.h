#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// An automatic action: run directly when its world object is used, without asking.
class AAction : public SAction {
public:
    static void Describe(Fields<AAction>& f) { f.Base<SAction>(); }

    using SAction::CanDoAction;
    using SAction::DoAction;
    // Default: nothing.
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // Default: true.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
