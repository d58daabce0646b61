#pragma once
#include "actions/MAction.h"

namespace Tarnwick {

class ItemProvider;

// An empty container filled from a provider of merge_target: one unit is taken from the
// provider and the container becomes the provider's item.
class ActionFillProvider : public MAction {
public:
    static void Describe(Fields<ActionFillProvider>& f) {
        f.Base<MAction>().Field("fill_range", &ActionFillProvider::fill_range);
    }

    float fill_range = 2.f;

    using MAction::CanDoAction;
    using MAction::DoAction;
    // From the item's own selector: filled from the nearest provider of merge_target in range.
    void DoAction(PlayerCharacter* character, ItemSlot* slot) const override;
    // Merged with a providing object.
    void DoAction(PlayerCharacter* character, ItemSlot* slot, Selectable* select) const override;
    // The object has a provider that holds at least one unit.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
    // The nearest object of merge_target within fill_range has such a provider.
    bool CanDoAction(PlayerCharacter* character, ItemSlot* slot) const override;

private:
    ItemProvider* NearestSource(PlayerCharacter* character) const;
    static void Fill(PlayerCharacter* character, ItemSlot* slot, ItemProvider* source, const Vec3& from);
};

}  // namespace Tarnwick
