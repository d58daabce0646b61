#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// Drops the item of an inventory slot, or the equipped item of an equipment slot, at the
// character's feet.
class ActionDrop : public SAction {
public:
    static void Describe(Fields<ActionDrop>& f) { f.Base<SAction>(); }

    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
