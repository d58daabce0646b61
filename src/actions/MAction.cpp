#include "actions/MAction.h"

namespace Tarnwick {

void MAction::DoAction(PlayerCharacter*, ItemSlot*, ItemSlot*) {}
void MAction::DoAction(PlayerCharacter*, ItemSlot*, Selectable*) {}

// The world-object and slot defaults need Selectable and ItemSlot; they are filled in with
// those types. Until then a merge finds nothing.
void MAction::DoAction(PlayerCharacter*, ItemSlot*) {}
bool MAction::CanDoAction(PlayerCharacter*, Selectable*) { return false; }
bool MAction::CanDoAction(PlayerCharacter*, ItemSlot*) { return false; }

}  // namespace Tarnwick
