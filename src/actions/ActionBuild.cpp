/*
 * Enters build mode at once and leaves the payment to a callback that runs when the placement
 * ends. The callback keeps a SlotRecord and the item data rather than the slot itself, and looks
 * the kit up afresh.
 */
#include "actions/ActionBuild.h"

#include "actions/SlotRecord.h"
#include "data/ItemData.h"
#include "game/TheAudio.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "world/Buildable.h"

namespace Tarnwick {

void ActionBuild::DoAction(PlayerCharacter* character, ItemSlot* slot) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (!character || !item || !item->construction_data) return;
    const SlotRecord place = SlotRecord::Of(slot);
    character->CraftConstructionBuildMode(item->construction_data, false, [place, item](Buildable* built) {
        // The placement ends later: by then the slot may hold something else, which must stay.
        InventoryItemRef record = place.Get();
        if (!record || !place.Holds(item->id)) return;
        // Read before TakeOne, so that it is the wear of the kit being used up, whatever the
        // removal does to the record.
        const float durability = record->durability;
        place.TakeOne(item->id);
        PlayerData* pdata = PlayerData::Get();
        auto construction = built && pdata ? pdata->GetConstructed(built->GetUID()) : nullptr;
        if (construction && item->HasDurability()) construction->durability = durability;
    });
    // Plays as build mode starts, not when the construction is placed.
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("craft", item->craft_sound, 0.8f, true);
}

}  // namespace Tarnwick
