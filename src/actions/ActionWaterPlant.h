#pragma once
#include "actions/ToolAction.h"

namespace Tarnwick {

// Waters a plant with a tool of `required_item` in hand: a tool that wears by use loses 1,
// any other is spent (a full can becomes its empty container).
class ActionWaterPlant : public ToolAction {
public:
    static void Describe(Fields<ActionWaterPlant>& f) { f.Base<ToolAction>(); }

    using ToolAction::CanDoAction;
    using ToolAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // The object is a plant and an item of required_item is equipped.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
