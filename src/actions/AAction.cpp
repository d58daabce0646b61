/*
 * Neutral defaults for automatic actions, so a subclass overrides just what it needs.
 */
#include "actions/AAction.h"

namespace Tarnwick {

void AAction::DoAction(PlayerCharacter*, Selectable*) const {}
bool AAction::CanDoAction(PlayerCharacter*, Selectable*) const { return true; }

}  // namespace Tarnwick
