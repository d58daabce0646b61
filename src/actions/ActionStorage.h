#pragma once
#include "actions/AAction.h"

namespace Tarnwick {

// A storage box: opens the storage bar on the box's contents as soon as it is used.
class ActionStorage : public AAction {
public:
    static void Describe(Fields<ActionStorage>& f) { f.Base<AAction>().Field("max_storage", &ActionStorage::max_storage); }

    int max_storage = 10;

    using AAction::DoAction;
    void DoAction(PlayerCharacter* character, Selectable* select) const override;
};

}  // namespace Tarnwick
