#include "player/PlayerCharacter.h"
#include "world/Item.h"

namespace Tarnwick {

void PlayerCharacter::TakeItem(Item* item) {
    if (!item || is_action || !item->CanTakeItem()) return;
    FaceTorward(item->GetTransform().Position());
    // The item may be taken by something else or destroyed during the wait.
    Ref<Item> target = item;
    StartRoutine(0.4f, [target] {
        if (Item* it = target.Get(); it && it->CanTakeItem()) it->TakeItem();
    });
}

}  // namespace Tarnwick
