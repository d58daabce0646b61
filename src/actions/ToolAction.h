#pragma once
#include "actions/AAction.h"
#include "data/GroupData.h"

namespace Tarnwick {

// An automatic action done with a tool of `required_item` in hand (a shovel, a watering can).
class ToolAction : public AAction {
public:
    static void Describe(Fields<ToolAction>& f) { f.Base<AAction>().Field("required_item", &ToolAction::required_item); }

    const GroupData* required_item = nullptr;

protected:
    // An item of required_item is equipped.
    bool HasTool(const PlayerCharacter* character) const;
    // The equipment index of that item, or -1.
    int ToolIndex() const;
};

}  // namespace Tarnwick
