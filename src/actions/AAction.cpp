#include "actions/AAction.h"

namespace Tarnwick {

void AAction::DoAction(PlayerCharacter*, Selectable*) {}
bool AAction::CanDoAction(PlayerCharacter*, Selectable*) { return true; }

}  // namespace Tarnwick
