#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// Drinks from the object after the take animation: the four amounts are added to health,
// hunger, thirst and happiness, each up to the character's maximum.
class ActionDrinkPond : public SAction {
public:
    static void Describe(Fields<ActionDrinkPond>& f) {
        f.Base<SAction>()
            .Field("drink_hp", &ActionDrinkPond::drink_hp)
            .Field("drink_hunger", &ActionDrinkPond::drink_hunger)
            .Field("drink_thirst", &ActionDrinkPond::drink_thirst)
            .Field("drink_happiness", &ActionDrinkPond::drink_happiness);
    }

    float drink_hp = 0.f;
    float drink_hunger = 0.f;
    float drink_thirst = 0.f;
    float drink_happiness = 0.f;

    using SAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
