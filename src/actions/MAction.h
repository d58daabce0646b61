#pragma once
#include "actions/SAction.h"
#include "data/GroupData.h"

namespace Tarnwick {

// A merge action: the item that owns it used on another item, or on a world object, of the
// group `merge_target`.
class MAction : public SAction {
public:
    const GroupData* merge_target = nullptr;

    static void Describe(Fields<MAction>& f) { f.Base<SAction>().Field("merge_target", &MAction::merge_target); }

    using SAction::CanDoAction;
    using SAction::DoAction;
    // Merges the item of slot (owner of this action) with the item of slot_other. Default: nothing.
    virtual void DoAction(PlayerCharacter* character, ItemSlot* slot, ItemSlot* slot_other) const;
    // Merges the item of slot (owner of this action) with the world object select. Default: nothing.
    virtual void DoAction(PlayerCharacter* character, ItemSlot* slot, Selectable* select) const;

    // Runs the slot-and-object merge on the nearest active object of merge_target within 999.
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
    // select exists and carries merge_target.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
    // The slot holds an item whose groups contain merge_target.
    bool CanDoAction(PlayerCharacter* character, ItemSlot* slot) const override;
};

}  // namespace Tarnwick
