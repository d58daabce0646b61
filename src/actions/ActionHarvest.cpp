/*
 * Delays the picking until the take animation ends. The fruit is checked in CanDoAction, before
 * the animation starts.
 */
#include "actions/ActionHarvest.h"

#include "actions/ActionAnim.h"
#include "player/PlayerCharacter.h"
#include "world/Plant.h"
#include "world/Selectable.h"

namespace Tarnwick {

bool ActionHarvest::CanDoAction(PlayerCharacter*, Selectable* select) const {
    Plant* plant = select ? select->GetComponent<Plant>() : nullptr;
    return plant && plant->HasFruit();
}

void ActionHarvest::DoAction(PlayerCharacter* character, Selectable* select) const {
    Plant* plant = select ? select->GetComponent<Plant>() : nullptr;
    if (!character || !plant) return;
    Ref<Plant> target(plant);
    Ref<PlayerCharacter> picker(character);
    character->TriggerAction(ActionAnim::Take(character), plant->GetTransform().Position(), 0.5f, [target, picker] {
        // Plant and character are held by reference and tested again, since either may be gone
        // after the half second; then nothing is harvested.
        if (Plant* p = target.Get(); p && picker) p->Harvest(picker.Get());
    });
}

}  // namespace Tarnwick
