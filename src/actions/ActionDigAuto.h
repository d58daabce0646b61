#pragma once
#include "actions/ToolAction.h"

namespace Tarnwick {

// A dig spot used with a tool of `required_item` in hand: dug after the dig animation; the
// tool wears by 1.
class ActionDigAuto : public ToolAction {
public:
    static void Describe(Fields<ActionDigAuto>& f) { f.Base<ToolAction>(); }

    using ToolAction::CanDoAction;
    using ToolAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // An item of required_item is equipped.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
