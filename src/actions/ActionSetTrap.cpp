/*
 * Finds the trap component of a world object and activates it; the check refuses an active trap,
 * while DoAction itself does not look.
 */
#include "actions/ActionSetTrap.h"

#include "world/Selectable.h"
#include "world/Trap.h"

namespace Tarnwick {

bool ActionSetTrap::CanDoAction(PlayerCharacter*, Selectable* select) const {
    Trap* trap = select ? select->GetComponent<Trap>() : nullptr;
    return trap && !trap->IsActive();
}

void ActionSetTrap::DoAction(PlayerCharacter*, Selectable* select) const {
    if (Trap* trap = select ? select->GetComponent<Trap>() : nullptr) trap->Activate();
}

}  // namespace Tarnwick
