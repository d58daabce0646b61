/*
 * Turns the use of an object into an attack by the character on its Destructible. An object
 * without one is ignored silently.
 */
#include "actions/ActionAttack.h"

#include "player/PlayerCharacter.h"
#include "world/Destructible.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ActionAttack::DoAction(PlayerCharacter* character, Selectable* select) const {
    if (!character || !select) return;
    if (Destructible* d = select->GetComponent<Destructible>()) character->Attack(d);
}

}  // namespace Tarnwick
