#pragma once
#include "actions/SAction.h"
#include "data/GroupData.h"

namespace Tarnwick {

// Fishes at a spot whose provider has a catch, with a rod of `fishing_rod` equipped.
class ActionFish : public SAction {
public:
    static void Describe(Fields<ActionFish>& f) { f.Base<SAction>().Field("fishing_rod", &ActionFish::fishing_rod); }

    const GroupData* fishing_rod = nullptr;

    using SAction::CanDoAction;
    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // The object's provider has an item and a rod is equipped.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
