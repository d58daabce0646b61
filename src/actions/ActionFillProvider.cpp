/*
 * Moves one unit from a provider into a container. Both DoAction overloads find a stocked
 * provider, then share Fill, which takes the unit and swaps the container.
 */
#include "actions/ActionFillProvider.h"

#include "actions/SlotRecord.h"
#include "data/ItemData.h"
#include "player/PlayerCharacter.h"
#include "ui/ItemSlot.h"
#include "world/ItemProvider.h"
#include "world/Selectable.h"

namespace Tarnwick {

namespace {
// Null unless the provider has an item set and units left, so the result serves as both the test
// and the source.
ItemProvider* Stocked(Selectable* select) {
    ItemProvider* p = select ? select->GetComponent<ItemProvider>() : nullptr;
    return p && p->item && p->HasItem() ? p : nullptr;
}
}  // namespace

ItemProvider* ActionFillProvider::NearestSource(PlayerCharacter* character) const {
    if (!character) return nullptr;
    // The nearest object is picked first and tested afterwards: an empty provider at distance 1
    // gives null even when a stocked one stands at 1.5.
    return Stocked(Selectable::GetNearestGroup(merge_target, character->GetTransform().Position(), fill_range));
}

bool ActionFillProvider::CanDoAction(PlayerCharacter*, Selectable* select) const { return Stocked(select); }

bool ActionFillProvider::CanDoAction(PlayerCharacter* character, ItemSlot*) const {
    return NearestSource(character);
}

void ActionFillProvider::Fill(PlayerCharacter* character, ItemSlot* slot, ItemProvider* source, const Vec3& from) {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    const SlotRecord place = SlotRecord::Of(slot);
    // The unit leaves the provider only for a container that is really there to take it.
    if (!character || !item || !source || !place.Holds(item->id)) return;
    // Read before RemoveItem, so the container gets the item the provider offered before the unit
    // left.
    const ItemData* full = source->item;
    source->RemoveItem();
    place.ReplaceOne(item->id, full, character, from);
}

void ActionFillProvider::DoAction(PlayerCharacter* character, ItemSlot* slot) const {
    ItemProvider* source = NearestSource(character);
    if (character && source) Fill(character, slot, source, character->GetTransform().Position());
}

void ActionFillProvider::DoAction(PlayerCharacter* character, ItemSlot* slot, Selectable* select) const {
    ItemProvider* source = Stocked(select);
    // A non-null source implies a non-null select, which makes the position call valid.
    if (source) Fill(character, slot, source, select->GetPosition());
}

}  // namespace Tarnwick
