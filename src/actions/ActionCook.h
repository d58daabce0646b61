#pragma once
#include "actions/MAction.h"
#include "data/ItemData.h"

namespace Tarnwick {

// Raw food on a fire: one item of the slot becomes one cooked_item.
class ActionCook : public MAction {
public:
    static void Describe(Fields<ActionCook>& f) { f.Base<MAction>().Field("cooked_item", &ActionCook::cooked_item); }

    const ItemData* cooked_item = nullptr;

    using MAction::DoAction;
    void DoAction(PlayerCharacter* character, ItemSlot* slot, Selectable* select) const override;
};

}  // namespace Tarnwick
