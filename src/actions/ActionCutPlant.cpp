/*
 * Resets a plant and drops loot from a callback at the end of the take animation. DoAction checks
 * its arguments up front, and the callback checks the plant again because it may be gone by then.
 */
#include "actions/ActionCutPlant.h"

#include "actions/ActionAnim.h"
#include "data/ItemData.h"
#include "game/TheAudio.h"
#include "player/PlayerCharacter.h"
#include "world/Destructible.h"
#include "world/Plant.h"
#include "world/Selectable.h"

namespace Tarnwick {

bool ActionCutPlant::CanDoAction(PlayerCharacter*, Selectable* select) const {
    return select && select->GetComponent<Plant>();
}

void ActionCutPlant::DoAction(PlayerCharacter* character, Selectable* select) const {
    Plant* plant = select ? select->GetComponent<Plant>() : nullptr;
    if (!character || !plant) return;
    Ref<Plant> target(plant);
    // A copy, so the callback does not depend on this action still existing.
    const std::vector<const ItemData*> drops = loots;
    character->TriggerAction(ActionAnim::Take(character), plant->GetTransform().Position(), 0.5f, [target, drops] {
        Plant* p = target.Get();
        if (!p) return;
        // The cut needs no Destructible; the sound and the loot do, as it supplies both.
        p->GrowPlant(0);
        Destructible* d = p->GetDestructible();
        if (!d) return;
        if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("destruct", d->death_sound, 0.8f, true);
        for (const ItemData* loot : drops) d->SpawnLoot(loot);
    });
}

}  // namespace Tarnwick
