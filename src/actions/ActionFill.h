#pragma once
#include "actions/MAction.h"
#include "data/ItemData.h"

namespace Tarnwick {

// An empty container filled at a source of merge_target (a pond): it becomes `filled_item`.
class ActionFill : public MAction {
public:
    static void Describe(Fields<ActionFill>& f) {
        f.Base<MAction>().Field("filled_item", &ActionFill::filled_item).Field("fill_range", &ActionFill::fill_range);
    }

    const ItemData* filled_item = nullptr;
    float fill_range = 2.f;

    using MAction::CanDoAction;
    using MAction::DoAction;
    // From the item's own selector: the container of the slot is filled where it is.
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
    // Merged with an object that carries merge_target.
    void DoAction(PlayerCharacter* character, ItemSlot* slot, Selectable* select) const override;
    // An active object of merge_target is within fill_range of the character.
    bool CanDoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
