/*
 * Chooses a target when the tool is used and acts on it when the animation ends. The callback
 * carries references and the equipment index, not the slot.
 */
#include "actions/ActionDig.h"

#include "actions/ActionAnim.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "ui/ItemSlot.h"
#include "world/DigSpot.h"
#include "world/Plant.h"

namespace Tarnwick {

// DoAction uses the slot's index as an equipment index without testing the type, so this check has
// to come first.
bool ActionDig::CanDoAction(PlayerCharacter*, ItemSlot* slot) const {
    return slot && slot->type == ItemSlotType::Equipment;
}

void ActionDig::DoAction(PlayerCharacter* character, ItemSlot* slot) const {
    if (!character || !slot) return;
    const Vec3 pos = character->GetTransform().Position();
    DigSpot* spot = DigSpot::GetNearest(pos, dig_range);
    // A spot in range wins even over a closer plant: with dig_range 2, a spot at 1.9 is dug and a
    // plant at 0.5 stays.
    Plant* plant = spot ? nullptr : Plant::GetNearest(pos, dig_range);
    Vec3 face = pos;
    if (spot) {
        face = spot->GetTransform().Position();
    } else if (plant) {
        face = plant->GetTransform().Position();
    }
    // A target found now and gone by the end of the animation is not replaced by another.
    Ref<DigSpot> spot_ref(spot);
    Ref<Plant> plant_ref(plant);
    const int eslot = slot->index;
    character->TriggerAction(ActionAnim::Dig(character), face, 1.5f, [spot_ref, plant_ref, eslot] {
        if (DigSpot* s = spot_ref.Get()) {
            s->Dig();
        } else if (Plant* p = plant_ref.Get()) {
            p->Kill();
        }
        PlayerData* pdata = PlayerData::Get();
        // Skips the wear when the slot was emptied during the animation.
        if (pdata && pdata->GetEquippedItemSlot(eslot)) pdata->AddEquipDurability(eslot, -1.f);
    });
}

}  // namespace Tarnwick
