#pragma once
#include "actions/AAction.h"
#include "data/GroupData.h"

namespace Tarnwick {

// Waters a plant with a tool of `required_item` in hand: a tool that wears by use loses 1,
// any other is spent (a full can becomes its empty container).
class ActionWaterPlant : public AAction {
public:
    static void Describe(Fields<ActionWaterPlant>& f) {
        f.Base<AAction>().Field("required_item", &ActionWaterPlant::required_item);
    }

    const GroupData* required_item = nullptr;

    using AAction::CanDoAction;
    using AAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // The object is a plant and an item of required_item is equipped.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
