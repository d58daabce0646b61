#pragma once
#include "actions/AAction.h"

namespace Tarnwick {

// Picks a plant's fruit after the take animation.
class ActionHarvest : public AAction {
public:
    static void Describe(Fields<ActionHarvest>& f) { f.Base<AAction>(); }

    using AAction::CanDoAction;
    using AAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // The object is a plant with a fruit.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
