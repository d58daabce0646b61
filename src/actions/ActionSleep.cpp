/*
 * Hands this asset itself, rates included, to the character's Sleep; an object without a
 * Construction component is ignored.
 */
#include "actions/ActionSleep.h"

#include "player/PlayerCharacter.h"
#include "world/Construction.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ActionSleep::DoAction(PlayerCharacter* character, Selectable* select) const {
    if (character && select && select->GetComponent<Construction>()) character->Sleep(this);
}

}  // namespace Tarnwick
