#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// Takes a construction back as its `take_item_data` (a box becomes a box kit again), with the
// construction's wear.
class ActionTake : public SAction {
public:
    static void Describe(Fields<ActionTake>& f) { f.Base<SAction>(); }

    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
