/*
 * Checks stock and rod in CanDoAction, then turns the character to the spot and hands the provider
 * to FishItem.
 */
#include "actions/ActionFish.h"

#include "player/PlayerCharacter.h"
#include "world/ItemProvider.h"
#include "world/Selectable.h"

namespace Tarnwick {

bool ActionFish::CanDoAction(PlayerCharacter* character, Selectable* select) const {
    ItemProvider* p = select ? select->GetComponent<ItemProvider>() : nullptr;
    return character && p && p->HasItem() && character->HasEquippedItemInGroup(fishing_rod);
}

void ActionFish::DoAction(PlayerCharacter* character, Selectable* select) const {
    ItemProvider* p = select ? select->GetComponent<ItemProvider>() : nullptr;
    // Neither stock nor rod is tested again here, so callers ask CanDoAction first.
    if (!character || !p) return;
    character->FaceTorward(select->GetPosition());
    character->FishItem(p, 1);
}

}  // namespace Tarnwick
