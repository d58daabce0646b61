/*
 * Gives the neutral defaults: an action does nothing and is allowed, so a subclass overrides only
 * the targets it handles.
 */
#include "actions/SAction.h"

namespace Tarnwick {

void SAction::DoAction(PlayerCharacter*, Selectable*) const {}
void SAction::DoAction(PlayerCharacter*, ItemSlot*) const {}
bool SAction::CanDoAction(PlayerCharacter*, Selectable*) const { return true; }
bool SAction::CanDoAction(PlayerCharacter*, ItemSlot*) const { return true; }

}  // namespace Tarnwick
