#include "actions/SAction.h"

namespace Tarnwick {

void SAction::DoAction(PlayerCharacter*, Selectable*) {}
void SAction::DoAction(PlayerCharacter*, ItemSlot*) {}
bool SAction::CanDoAction(PlayerCharacter*, Selectable*) { return true; }
bool SAction::CanDoAction(PlayerCharacter*, ItemSlot*) { return true; }

}  // namespace Tarnwick
