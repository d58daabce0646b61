#pragma once
#include "actions/MAction.h"
#include "data/ItemData.h"

namespace Tarnwick {

// An item cut with a tool of merge_target: one item of the own slot becomes one cut_item; the
// tool stays as it is.
class ActionCut : public MAction {
public:
    static void Describe(Fields<ActionCut>& f) { f.Base<MAction>().Field("cut_item", &ActionCut::cut_item); }

    const ItemData* cut_item = nullptr;

    using MAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot, ItemSlot* slot_other) const override;
};

}  // namespace Tarnwick
