#pragma once
#include "actions/SAction.h"

namespace Tarnwick {

// A bed: puts the character to sleep, which speeds game time up and applies its own per-hour
// changes of the four survival attributes until the character moves, acts or is hurt.
class ActionSleep : public SAction {
public:
    static void Describe(Fields<ActionSleep>& f) {
        f.Base<SAction>()
            .Field("sleep_hp_hour", &ActionSleep::sleep_hp_hour)
            .Field("sleep_hunger_hour", &ActionSleep::sleep_hunger_hour)
            .Field("sleep_thirst_hour", &ActionSleep::sleep_thirst_hour)
            .Field("sleep_hapiness_hour", &ActionSleep::sleep_hapiness_hour)
            .Field("sleep_speed_mult", &ActionSleep::sleep_speed_mult);
    }

    using SAction::DoAction;
    // Sleeps in the object when it is a construction.
    void DoAction(PlayerCharacter* character, Selectable* select) const override;

    float sleep_hp_hour = 0.f;
    float sleep_hunger_hour = 0.f;
    float sleep_thirst_hour = 0.f;
    float sleep_hapiness_hour = 0.f;
    float sleep_speed_mult = 8.f;
};

}  // namespace Tarnwick
