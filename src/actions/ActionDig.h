#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// A digging tool used from the equipment: digs the nearest dig spot, or else removes the
// nearest plant, after the dig animation; the tool wears by 1.
class ActionDig : public SAction {
public:
    static void Describe(Fields<ActionDig>& f) { f.Base<SAction>().Field("dig_range", &ActionDig::dig_range); }

    float dig_range = 2.f;

    using SAction::CanDoAction;
    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
    // The slot is an equipment slot.
    bool CanDoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
