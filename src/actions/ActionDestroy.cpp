/*
 * Starts a delayed kill on the object and a character animation of the same length, side by side.
 */
#include "actions/ActionDestroy.h"

#include "player/PlayerCharacter.h"
#include "world/Destructible.h"
#include "world/Selectable.h"

namespace Tarnwick {

bool ActionDestroy::CanDoAction(PlayerCharacter*, Selectable* select) const {
    Destructible* d = select ? select->GetComponent<Destructible>() : nullptr;
    return d && !d->IsDead();
}

void ActionDestroy::DoAction(PlayerCharacter* character, Selectable* select) const {
    Destructible* d = select ? select->GetComponent<Destructible>() : nullptr;
    if (!d) return;
    // Set apart from the animation, which gets no callback: the kill does not wait for it, and a
    // null character still destroys the object.
    d->KillIn(0.5f);
    if (character) character->TriggerAction(animation, select->GetPosition(), 0.5f, nullptr);
}

}  // namespace Tarnwick
