#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// A construction kit: build mode for the kit's construction; placing it uses up one kit, and
// the construction keeps the kit's wear.
class ActionBuild : public SAction {
public:
    static void Describe(Fields<ActionBuild>& f) { f.Base<SAction>(); }

    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
