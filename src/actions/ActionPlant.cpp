#include "actions/ActionPlant.h"

#include "actions/SlotRecord.h"
#include "data/ItemData.h"
#include "game/TheAudio.h"
#include "player/PlayerCharacter.h"

namespace Tarnwick {

bool ActionPlant::CanDoAction(PlayerCharacter*, ItemSlot* slot) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    return item && item->plant_data;
}

void ActionPlant::DoAction(PlayerCharacter* character, ItemSlot* slot) const {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    if (!character || !item || !item->plant_data) return;
    const SlotRecord place = SlotRecord::Of(slot);
    // Sowing ends later: the seed is taken only if the slot still holds one by then.
    character->CraftPlantBuildMode(item->plant_data, 0, false, [place, item](Buildable*) { place.TakeOne(item->id); });
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("craft", item->craft_sound, 0.8f, true);
}

}  // namespace Tarnwick
