#pragma once
#include "actions/AAction.h"
#include "data/GroupData.h"

namespace Tarnwick {

// A dig spot used with a tool of `required_item` in hand: dug after the dig animation; the
// tool wears by 1.
class ActionDigAuto : public AAction {
public:
    static void Describe(Fields<ActionDigAuto>& f) {
        f.Base<AAction>().Field("required_item", &ActionDigAuto::required_item);
    }

    const GroupData* required_item = nullptr;

    using AAction::CanDoAction;
    using AAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // An item of required_item is equipped.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
