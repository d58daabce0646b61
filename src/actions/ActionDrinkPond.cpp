/*
 * Fixes the amounts when the drink starts and applies them together when the animation ends, if
 * the character and the player data still exist.
 */
#include "actions/ActionDrinkPond.h"

#include "actions/ActionAnim.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ActionDrinkPond::DoAction(PlayerCharacter* character, Selectable* select) const {
    if (!character || !select) return;
    Ref<PlayerCharacter> drinker(character);
    // Paired by index with the types in the callback, so both lists must keep the same order. The
    // callback gets its own copy of the array.
    const float amounts[4] = {drink_hp, drink_hunger, drink_thirst, drink_happiness};
    character->TriggerAction(ActionAnim::Take(character), select->GetPosition(), 0.5f, [drinker, amounts] {
        PlayerCharacter* c = drinker.Get();
        PlayerData* pdata = PlayerData::Get();
        if (!c || !pdata) return;
        const AttributeType types[4] = {AttributeType::Health, AttributeType::Hunger, AttributeType::Thirst,
                                        AttributeType::Happiness};
        for (int i = 0; i < 4; ++i) pdata->AddAttributeValue(types[i], amounts[i], c->GetAttributeMax(types[i]));
    });
}

}  // namespace Tarnwick
