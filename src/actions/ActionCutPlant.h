#pragma once
#include <vector>

#include "actions/AAction.h"
#include "data/ItemData.h"

namespace Tarnwick {

// Cuts a plant back to its first stage after the take animation, dropping `loots`.
class ActionCutPlant : public AAction {
public:
    static void Describe(Fields<ActionCutPlant>& f) { f.Base<AAction>().Field("loots", &ActionCutPlant::loots); }

    std::vector<const ItemData*> loots;

    using AAction::CanDoAction;
    using AAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // The object is a plant.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
