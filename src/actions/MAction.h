#pragma once
#include "actions/SAction.h"
#include "data/GroupData.h"

namespace Tarnwick {

// A merge action: an item used on another item or on a world object of `merge_target`.
class MAction : public SAction {
public:
    static void Describe(Fields<MAction>& f) {
        f.Base<SAction>().Field("merge_target", &MAction::merge_target);
    }

    const GroupData* merge_target = nullptr;
};

}  // namespace Tarnwick
