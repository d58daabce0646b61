#include "ui/TheUI.h"

#include "player/PlayerCharacter.h"
#include "ui/ActionSelector.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"

namespace Tarnwick {

void TheUI::CancelSelection() {
    if (EquipBar* bar = EquipBar::Get()) bar->CancelSelection();
    if (InventoryBar* bar = InventoryBar::Get()) bar->CancelSelection();
    if (ActionSelector* selector = ActionSelector::Get()) selector->Hide();
    if (PlayerCharacter* character = PlayerCharacter::Get()) character->CancelBuilding();
}

}  // namespace Tarnwick
