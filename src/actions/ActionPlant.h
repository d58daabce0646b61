#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// A seed: build mode for its plant at the first stage; sowing uses up one seed.
class ActionPlant : public SAction {
public:
    static void Describe(Fields<ActionPlant>& f) { f.Base<SAction>(); }

    using SAction::CanDoAction;
    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
    // The slot holds an item that grows into a plant.
    bool CanDoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
