#pragma once
#include <string>

#include "actions/AAction.h"

namespace Tarnwick {

// Kills the object 0.5 s after it is used, whatever the character does meanwhile, playing
// `animation` for that time.
class ActionDestroy : public AAction {
public:
    static void Describe(Fields<ActionDestroy>& f) { f.Base<AAction>().Field("animation", &ActionDestroy::animation); }

    std::string animation;

    using AAction::CanDoAction;
    using AAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
    // The object has a destructible that is not dead.
    bool CanDoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
